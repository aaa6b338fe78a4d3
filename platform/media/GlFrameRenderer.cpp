/*
 * Has the engine draw into a framebuffer object and copies the pixels into a QImage. Create makes
 * the OpenGL context, then the engine's render context on top of it; RenderTo makes the OpenGL
 * context current around each draw.
 */
#include "platform/media/GlFrameRenderer.h"

#include <mpv/render_gl.h>

#include <QOpenGLFunctions>

namespace {

void* ProcAddress(void* context, const char* name) {
  return reinterpret_cast<void*>(static_cast<QOpenGLContext*>(context)->getProcAddress(name));
}

}  // namespace

std::unique_ptr<GlFrameRenderer> GlFrameRenderer::Create(mpv_handle* player) {
  std::unique_ptr<GlFrameRenderer> renderer(new GlFrameRenderer);
  if (!renderer->context_.create()) return nullptr;
  renderer->surface_.setFormat(renderer->context_.format());
  renderer->surface_.create();
  // The engine looks up its OpenGL functions while its render context is created, so this context
  // has to be current by then.
  if (!renderer->context_.makeCurrent(&renderer->surface_)) return nullptr;

  mpv_opengl_init_params init{ProcAddress, &renderer->context_};
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
      {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* context = nullptr;
  const bool created = mpv_render_context_create(&context, player, params) >= 0;
  renderer->context_.doneCurrent();
  if (!created) return nullptr;
  renderer->Attach(context);
  return renderer;
}

GlFrameRenderer::~GlFrameRenderer() {
  // If the OpenGL context was never created, nothing was attached and no framebuffer exists.
  if (!context_.isValid()) return;
  // The render context and the framebuffer hold OpenGL objects, which can be freed only with their
  // context current.
  context_.makeCurrent(&surface_);
  Detach();
  target_.reset();
  context_.doneCurrent();
}

void GlFrameRenderer::RenderTo(QImage& picture, mpv_render_context* context) {
  if (!context_.makeCurrent(&surface_)) return;
  const QSize size = picture.size();
  // The framebuffer is kept from frame to frame and made anew only when the picture's size
  // changes.
  if (!target_ || target_->size() != size) {
    target_ = std::make_unique<QOpenGLFramebufferObject>(size);
  }
  mpv_opengl_fbo fbo{static_cast<int>(target_->handle()), size.width(), size.height(), 0};
  // Unflipped, the picture's top row is the framebuffer's first, which is read back first.
  int flipY = 0;
  // Zero makes the engine draw at once; waiting for the frame's display time would hold up the
  // calling thread.
  int blockForTargetTime = 0;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                               {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(context, params);
  // The engine does not leave our framebuffer bound after drawing.
  target_->bind();
  static_assert(kPictureFormat == QImage::Format_RGBX8888);
  // Four bytes a pixel leave no row padding: 320 pixels take 1280 bytes both here and in the
  // image.
  context_.functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                     picture.bits());
  context_.doneCurrent();
}
