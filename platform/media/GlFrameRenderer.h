#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "platform/media/FrameRenderer.h"

// Draws into a texture of a context of its own that shares with every widget's context, so
// that the engine's renderer lives as long as the player, whatever becomes of the views.
class GlFrameRenderer : public FrameRenderer {
  Q_OBJECT

 public:
  // Null when OpenGL or a shared context cannot be had.
  static std::unique_ptr<GlFrameRenderer> Create(mpv_handle* player);
  ~GlFrameRenderer() override;

  QWidget* CreateView(QWidget* parent, std::function<void()> shown) override;
  GLuint Texture() const { return target_ ? target_->texture() : 0; }

 protected:
  void RenderTo(QSize size, mpv_render_context* context) override;

 private:
  GlFrameRenderer() = default;

  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> target_;
};
