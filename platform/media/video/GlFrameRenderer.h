#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLTextureBlitter>
#include <QPointer>

#include "platform/media/video/FrameRenderer.h"
#include "platform/media/video/PictureDrawing.h"

// Draws with OpenGL in a context of its own, made with the first player, so that the program
// starts without the OpenGL driver. The pictures go straight to the screen through a video
// surface; into memory only for Picture(), or while no surface is made.
class GlFrameRenderer : public FrameRenderer {
  Q_OBJECT

 public:
  // Null when OpenGL cannot be had, or is only a software rasteriser (unless `drawing` asks
  // for OpenGL all the same).
  static std::unique_ptr<GlFrameRenderer> Create(mpv_handle* player, PictureDrawing drawing);
  ~GlFrameRenderer() override;

  // Replaces the surface made before, if any.
  std::unique_ptr<VideoSurface> MakeSurface() override;

 protected:
  void Draw() override;
  void RenderTo(QImage& picture, mpv_render_context* context) override;

 private:
  explicit GlFrameRenderer(bool onSurface) : onSurface_(onSurface) {}
  // Draws the current frame on the surface and shows it.
  void DrawOnSurface();
  // Draws the surface's stand-in, fitted as the engine fits its frames, and shows it.
  void DrawStandInOnSurface();
  // Takes the engine's frame while the surface cannot show it.
  void DrawAside();
  void RenderInto(GLuint framebuffer, QSize size, bool flipped);
  // Reads the bound framebuffer's bottom rows into `picture`, at the picture's size.
  void ReadInto(QImage& picture);

  QOpenGLContext context_;
  QOffscreenSurface offscreen_;
  std::unique_ptr<QOpenGLFramebufferObject> target_;
  // Made with the first stand-in, so that a stream without one costs nothing.
  QOpenGLTextureBlitter blitter_;
  // Whether MakeSurface makes one, or the pictures go through memory.
  const bool onSurface_;
  QPointer<VideoSurface> surface_;
};
