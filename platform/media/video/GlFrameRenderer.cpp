#include "platform/media/video/GlFrameRenderer.h"

#include <mpv/render_gl.h>

#include <QOpenGLFunctions>
#include <QOpenGLTexture>

#include "platform/media/video/PictureFit.h"

namespace {

void* ProcAddress(void* context, const char* name) {
  return reinterpret_cast<void*>(static_cast<QOpenGLContext*>(context)->getProcAddress(name));
}

// What DrawAside draws into: the engine takes the frame, nobody looks at it.
const QSize kAsideSize(16, 16);

// Whether the current context's OpenGL is a rasteriser on the processor. There the engine's
// drawing passes cost several times what its software renderer does (the stock player, too,
// turns away from such OpenGL).
bool IsSoftwareRasteriser(QOpenGLContext& context) {
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  if (!name) return false;
  const QByteArray renderer(name);
  return renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
         renderer.contains("Software Rasterizer") || renderer.contains("swrast");
}

}  // namespace

std::unique_ptr<GlFrameRenderer> GlFrameRenderer::Create(mpv_handle* player,
                                                         PictureDrawing drawing) {
  std::unique_ptr<GlFrameRenderer> renderer(
      new GlFrameRenderer(drawing != PictureDrawing::OpenGLThroughMemory));
  if (!renderer->context_.create()) return nullptr;
  renderer->offscreen_.setFormat(renderer->context_.format());
  renderer->offscreen_.create();
  if (!renderer->context_.makeCurrent(&renderer->offscreen_)) return nullptr;
  if (drawing == PictureDrawing::Chosen && IsSoftwareRasteriser(renderer->context_)) {
    renderer->context_.doneCurrent();
    return nullptr;
  }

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
  if (!context_.isValid()) return;
  context_.makeCurrent(&offscreen_);
  Detach();
  target_.reset();
  blitter_.destroy();
  context_.doneCurrent();
}

std::unique_ptr<VideoSurface> GlFrameRenderer::MakeSurface() {
  if (!onSurface_) return nullptr;
  auto surface = std::make_unique<VideoSurface>(context_.format());
  surface_ = surface.get();
  connect(surface.get(), &VideoSurface::drawingNeeded, this, [this] {
    if (HasPicture()) {
      DrawOnSurface();
    } else if (!surface_->StandIn().isNull()) {
      DrawStandInOnSurface();
    }
  });
  return surface;
}

void GlFrameRenderer::Draw() {
  if (!surface_) {
    FrameRenderer::Draw();
    return;
  }
  PictureOutdated();
  // A frame that does not count would cover the picture the surface shows.
  if (HasPicture() && surface_->isExposed()) {
    DrawOnSurface();
  } else {
    DrawAside();
  }
}

void GlFrameRenderer::DrawOnSurface() {
  if (!surface_ || !context_.makeCurrent(surface_)) return;
  const QSize size = surface_->size() * surface_->devicePixelRatio();
  // The screen's rows go from the bottom up.
  RenderInto(context_.defaultFramebufferObject(), size, true);
  QImage shown;
  if (surface_->AwaitsFirstPicture()) {
    shown = QImage(size, kPictureFormat);
    ReadInto(shown);
    shown = shown.mirrored();
  }
  context_.swapBuffers(surface_);
  context_.doneCurrent();
  if (!shown.isNull()) surface_->ReportShown(shown);
}

void GlFrameRenderer::DrawStandInOnSurface() {
  if (!surface_) return;
  const QRect area(QPoint(), surface_->size() * surface_->devicePixelRatio());
  if (area.isEmpty() || !context_.makeCurrent(surface_)) return;
  QOpenGLFunctions* gl = context_.functions();
  gl->glBindFramebuffer(GL_FRAMEBUFFER, context_.defaultFramebufferObject());
  gl->glViewport(0, 0, area.width(), area.height());
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (!blitter_.isCreated()) blitter_.create();
  {
    // Gone before the context stops being current, as its texture must.
    QOpenGLTexture picture(surface_->StandIn(), QOpenGLTexture::DontGenerateMipMaps);
    picture.setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    blitter_.bind();
    blitter_.blit(
        picture.textureId(),
        QOpenGLTextureBlitter::targetTransform(FittedArea(surface_->StandIn().size(), area), area),
        QOpenGLTextureBlitter::OriginTopLeft);
    blitter_.release();
  }
  context_.swapBuffers(surface_);
  context_.doneCurrent();
}

void GlFrameRenderer::DrawAside() {
  if (!context_.makeCurrent(&offscreen_)) return;
  if (!target_ || target_->size() != kAsideSize) {
    target_ = std::make_unique<QOpenGLFramebufferObject>(kAsideSize);
  }
  RenderInto(target_->handle(), kAsideSize, false);
  context_.doneCurrent();
}

void GlFrameRenderer::RenderTo(QImage& picture, mpv_render_context* /*context*/) {
  if (!context_.makeCurrent(&offscreen_)) return;
  const QSize size = picture.size();
  if (!target_ || target_->size() != size) {
    target_ = std::make_unique<QOpenGLFramebufferObject>(size);
  }
  // Unflipped, the picture's top row is the framebuffer's first, which is read back first.
  RenderInto(target_->handle(), size, false);
  ReadInto(picture);
  context_.doneCurrent();
}

void GlFrameRenderer::RenderInto(GLuint framebuffer, QSize size, bool flipped) {
  mpv_opengl_fbo fbo{static_cast<int>(framebuffer), size.width(), size.height(), 0};
  int flipY = flipped ? 1 : 0;
  int blockForTargetTime = 0;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                               {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(Context(), params);
  // Once told of one swap, the engine waits for each frame's; every drawing counts as one.
  mpv_render_context_report_swap(Context());
  // The engine does not leave the framebuffer bound after drawing.
  context_.functions()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GlFrameRenderer::ReadInto(QImage& picture) {
  static_assert(kPictureFormat == QImage::Format_RGBX8888);
  context_.functions()->glReadPixels(0, 0, picture.width(), picture.height(), GL_RGBA,
                                     GL_UNSIGNED_BYTE, picture.bits());
}
