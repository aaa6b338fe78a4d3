#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "platform/media/FrameRenderer.h"

// Draws with OpenGL in a context of its own and reads each picture back into memory. The
// widgets stay raster-painted: a context shared with the windows' would have to be made when
// the program starts, and starting the OpenGL driver then would hold back the first paint.
class GlFrameRenderer : public FrameRenderer {
  Q_OBJECT

 public:
  // Null when OpenGL cannot be had.
  static std::unique_ptr<GlFrameRenderer> Create(mpv_handle* player);
  ~GlFrameRenderer() override;

 protected:
  void RenderTo(QImage& picture, mpv_render_context* context) override;

 private:
  GlFrameRenderer() = default;

  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> target_;
};
