/*
 * Scales the renderer's in-memory picture over the widget with QPainter. Each resize sends the
 * renderer the new size in device pixels, and pictureChanged schedules the repaint.
 */
#include "platform/media/FrameView.h"

#include <QPainter>
#include <QTimer>

FrameView::FrameView(FrameRenderer* renderer, std::function<void()> shown, QWidget* parent)
    : QWidget(parent), renderer_(renderer), shown_(std::move(shown)) {
  // Qt then skips clearing the background, so paintEvent has to fill the whole rect.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(renderer, &FrameRenderer::pictureChanged, this, qOverload<>(&QWidget::update));
}

void FrameView::resizeEvent(QResizeEvent* /*event*/) {
  if (renderer_) renderer_->SetTargetSize(size() * devicePixelRatioF());
}

void FrameView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (!renderer_ || !renderer_->HasPicture() || renderer_->Picture().isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), renderer_->Picture());
  // What is painted now reaches the screen when the paint is over.
  if (shown_) QTimer::singleShot(0, this, shown_);
}
