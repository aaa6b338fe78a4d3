/*
 * Blits the renderer's texture over black inside a QOpenGLWidget. The callback waits for the
 * buffer swap, and each paint records whether it had a picture to report.
 */
#include "platform/media/GlFrameView.h"

#include <QMatrix4x4>
#include <QOpenGLFunctions>

GlFrameView::GlFrameView(GlFrameRenderer* renderer, std::function<void()> shown, QWidget* parent)
    : QOpenGLWidget(parent), renderer_(renderer), shown_(std::move(shown)) {
  connect(renderer, &FrameRenderer::pictureChanged, this, qOverload<>(&QWidget::update));
  connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
    if (drewPicture_ && shown_) shown_();
  });
}

GlFrameView::~GlFrameView() {
  // The blitter's OpenGL objects can be freed only with the widget's context current.
  makeCurrent();
  blitter_.destroy();
  doneCurrent();
}

void GlFrameView::initializeGL() { blitter_.create(); }

void GlFrameView::resizeGL(int width, int height) {
  // Qt gives logical sizes here: at a ratio of 1.5, 800x600 asks for pictures of 1200x900.
  if (renderer_) renderer_->SetTargetSize(QSize(width, height) * devicePixelRatioF());
}

void GlFrameView::paintGL() {
  QOpenGLFunctions* gl = context()->functions();
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  drewPicture_ = renderer_ && renderer_->HasPicture() && renderer_->Texture() != 0;
  if (!drewPicture_) return;
  blitter_.bind();
  blitter_.blit(renderer_->Texture(), QMatrix4x4(), QOpenGLTextureBlitter::OriginTopLeft);
  blitter_.release();
}
