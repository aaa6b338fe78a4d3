#include "platform/media/VideoSurface.h"

#include <QCoreApplication>
#include <QExposeEvent>

#include "platform/media/UserInput.h"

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

bool VideoSurface::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest) {
    if (isExposed()) emit drawingNeeded();
    return true;
  }
  if (event->type() == QEvent::Hide) awaitingFirstPicture_ = true;
  if (IsUserInput(event->type())) {
    if (inputReceiver_) QCoreApplication::sendEvent(inputReceiver_, event);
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
