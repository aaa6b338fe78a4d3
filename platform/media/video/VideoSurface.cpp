#include "platform/media/video/VideoSurface.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QMouseEvent>

#include "platform/media/video/UserInput.h"

namespace {

// Widgets get the second press of a double click as the double click alone; a copy of the
// press would lose the mark that tells it.
bool SecondPressOfDoubleClick(const QMouseEvent& press) {
  return press.type() == QEvent::MouseButtonPress &&
         press.flags().testFlag(Qt::MouseEventCreatedDoubleClick);
}

// Hands the user's input on to `window` (the one the surface is embedded in), as if it had
// landed there: the window gives it to the widget under the pointer, the video window, and
// its own event filters see it.
void PassOn(QEvent* event, QWindow* window) {
  if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
    if (SecondPressOfDoubleClick(*mouse)) return;
    QMouseEvent copy(mouse->type(), window->mapFromGlobal(mouse->globalPosition()),
                     mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                     mouse->pointingDevice());
    // Double clicks are told by the presses' times.
    copy.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(window, &copy);
  } else {
    QCoreApplication::sendEvent(window, event);
  }
}

}  // namespace

VideoSurface::VideoSurface(const QSurfaceFormat& format) {
  setSurfaceType(QSurface::OpenGLSurface);
  setFormat(format);
  // The video window's owner takes the input; the surface only shows.
  setFlag(Qt::WindowDoesNotAcceptFocus);
}

void VideoSurface::ReportShown(const QImage& picture) {
  awaitingFirstPicture_ = false;
  emit firstPictureShown(picture);
}

void VideoSurface::ShowStandIn(const QImage& picture) {
  standIn_ = picture;
  if (isExposed()) emit drawingNeeded();
}

bool VideoSurface::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest) {
    if (isExposed()) emit drawingNeeded();
    return true;
  }
  if (event->type() == QEvent::Hide) awaitingFirstPicture_ = true;
  if (IsUserInput(event->type())) {
    if (QWindow* embedder = parent()) PassOn(event, embedder);
    event->accept();
    return true;
  }
  return QWindow::event(event);
}

void VideoSurface::exposeEvent(QExposeEvent* /*event*/) {
  if (!isExposed()) {
    awaitingFirstPicture_ = true;
    return;
  }
  // Drawn at once, so that the screen does not show what was under the surface meanwhile.
  emit drawingNeeded();
}

void VideoSurface::resizeEvent(QResizeEvent* /*event*/) {
  // Several size changes in a row are drawn once.
  requestUpdate();
}
