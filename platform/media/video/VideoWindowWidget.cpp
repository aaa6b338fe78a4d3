#include "platform/media/video/VideoWindowWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/media/video/PictureFit.h"
#include "platform/media/video/UserInput.h"

namespace {

// Mouse positions have to be mapped into the drain's coordinates, so a new event is sent instead
// of the original. Wheel events match neither branch and go nowhere.
void Forward(QEvent* event, QWidget* drain) {
  if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
    QMouseEvent copy(mouse->type(), drain->mapFromGlobal(mouse->globalPosition()),
                     mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                     mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    // A copy stamps the pointer's press with its own time: without the original's, the next
    // press of a double click would no longer count as its second.
    copy.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(drain, &copy);
  } else if (auto* key = dynamic_cast<QKeyEvent*>(event)) {
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   key->count());
    copy.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(drain, &copy);
  }
}

}  // namespace

VideoWindowWidget::VideoWindowWidget(FrameRenderer* renderer) : renderer_(renderer) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  hide();
  if (!renderer) return;
  EmbedSurface();
  connect(renderer, &FrameRenderer::pictureChanged, this, [this] {
    DropStandIn();
    ShowWhenPicture();
    // A surface shows the pictures by itself.
    if (!surfaceHolder_) update();
  });
}

void VideoWindowWidget::EmbedSurface() {
  std::unique_ptr<VideoSurface> surface = renderer_->MakeSurface();
  if (!surface) return;
  connect(surface.get(), &VideoSurface::firstPictureShown, this,
          &VideoWindowWidget::ReportFirstPicture);
  surface_ = surface.get();
  surfaceHolder_ = QWidget::createWindowContainer(surface.release(), this);
  surfaceHolder_->setFocusPolicy(Qt::NoFocus);
  surfaceHolder_->setGeometry(rect());
}

void VideoWindowWidget::SetOwner(QWidget* owner) {
  // Changing the parent hides a widget, so the position is put back and ShowWhenPicture has to run
  // again afterwards.
  const QRect position = geometry();
  setParent(owner);
  setGeometry(position);
  ShowWhenPicture();
}

void VideoWindowWidget::SetPosition(const QRect& rectangle) { setGeometry(rectangle); }

void VideoWindowWidget::Retire() {
  hide();
  setParent(nullptr);
  drain_ = nullptr;
  firstPictureReported_ = false;
  DropStandIn();
}

void VideoWindowWidget::ShowStandIn(const QImage& picture) {
  if (!parentWidget() || !renderer_ || renderer_->HasPicture()) return;
  standIn_ = picture;
  if (surface_) surface_->ShowStandIn(picture);
  // Painted under a surface too: a grab shows it, and so does the screen until the surface
  // has drawn.
  update();
  if (isVisible()) return;
  show();
  raise();
}

void VideoWindowWidget::PaintStandIn(QPainter& painter) {
  painter.fillRect(rect(), Qt::black);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(FittedArea(standIn_.size(), rect()), standIn_);
}

void VideoWindowWidget::DropStandIn() {
  standIn_ = QImage();
  if (surface_) surface_->DropStandIn();
}

void VideoWindowWidget::ShowWhenPicture() {
  // Without an owner it would become a window of its own.
  if (!parentWidget() || !renderer_ || !renderer_->HasPicture() || isVisible()) return;
  show();
  raise();
}

void VideoWindowWidget::ReportFirstPicture(const QImage& painted) {
  if (firstPictureReported_) return;
  // Set before the signal is sent, so that further paints in the meantime do not queue a second
  // one.
  firstPictureReported_ = true;
  // What is painted now reaches the screen when the paint is over.
  QTimer::singleShot(0, this, [this, painted] { emit firstPicturePainted(painted); });
}

void VideoWindowWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (!renderer_ || !renderer_->HasPicture() || renderer_->Picture().isNull()) {
    if (standIn_.isNull()) {
      painter.fillRect(rect(), Qt::black);
    } else {
      PaintStandIn(painter);
    }
    return;
  }
  painter.drawImage(rect(), renderer_->Picture());
  if (!surfaceHolder_) ReportFirstPicture(renderer_->Picture());
}

bool VideoWindowWidget::event(QEvent* event) {
  if (!IsUserInput(event->type())) return QWidget::event(event);
  if (drain_) Forward(event, drain_);
  // Accepted even without a drain, or Qt would offer the input to the parent widget next.
  event->accept();
  return true;
}

void VideoWindowWidget::resizeEvent(QResizeEvent* /*event*/) {
  if (surfaceHolder_) surfaceHolder_->setGeometry(rect());
  // The target is in device pixels: 640x360 at a ratio of 1.5 asks for 960x540.
  if (renderer_) renderer_->SetTargetSize(size() * devicePixelRatioF());
}
