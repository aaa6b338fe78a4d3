#include "app/LastPicture.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <chrono>

#include "app/OverFullScreen.h"
#include "platform/forms/Panel.h"

namespace {

using namespace std::chrono_literals;

// How long a video window shown on a surface of the screen takes to draw its first picture.
constexpr auto kSurfaceDraws = 100ms;

}  // namespace

LastPicture::LastPicture(TPanel& panel) : QWidget(nullptr, kOverFullScreen), panel_(panel) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  drawnBySurface_.setSingleShot(true);
  drawnBySurface_.setInterval(kSurfaceDraws);
  connect(&drawnBySurface_, &QTimer::timeout, this, &LastPicture::NextShown);
  panel_.installEventFilter(this);
  panel_.window()->installEventFilter(this);
}

void LastPicture::Hold() {
  holding_ = true;
  // Only a video window that comes to the panel from now on shows the next picture.
  if (videoWindow_) videoWindow_->removeEventFilter(this);
  videoWindow_ = nullptr;
  if (isVisible() || !panel_.Covered()) return;
  picture_ = panel_.grab().toImage();
  setGeometry(QRect(panel_.mapToGlobal(QPoint(0, 0)), panel_.size()));
  if (!windowHandle()) create();
  windowHandle()->setTransientParent(panel_.window()->windowHandle());
  show();
  raise();
  // Drawn before the video window goes.
  repaint();
}

void LastPicture::Release() {
  holding_ = false;
  drawnBySurface_.stop();
  hide();
  picture_ = QImage();
}

bool LastPicture::eventFilter(QObject* watched, QEvent* event) {
  if (!holding_) return false;
  if (watched == &panel_ && event->type() == QEvent::ChildAdded) {
    WatchVideoWindow(static_cast<QChildEvent*>(event)->child());
  } else if (watched == panel_.window() && event->type() == QEvent::WindowBlocked) {
    // A box over the window shows over what the window shows itself.
    Release();
  } else if (watched == videoWindow_ && event->type() == QEvent::Show) {
    drawnBySurface_.start();
  } else if (watched == videoWindow_ && event->type() == QEvent::Paint) {
    // What is painted now reaches the screen once the paint is over.
    QTimer::singleShot(0, this, &LastPicture::NextShown);
  }
  return false;
}

void LastPicture::WatchVideoWindow(QObject* child) {
  auto* window = qobject_cast<QWidget*>(child);
  if (!window) return;
  if (videoWindow_) videoWindow_->removeEventFilter(this);
  videoWindow_ = window;
  videoWindow_->installEventFilter(this);
}

void LastPicture::NextShown() {
  if (!holding_ || !videoWindow_ || !videoWindow_->isVisible() ||
      videoWindow_->parentWidget() != &panel_)
    return;
  Release();
  emit nextShown();
}

void LastPicture::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(rect(), picture_);
}
