#pragma once

#include <QImage>
#include <QWindow>

// A native window of the screen that a renderer draws the pictures in with OpenGL, without a
// copy through memory; the video window embeds it over its whole area. The user's input on it
// goes to the video window, as if it had landed there.
class VideoSurface : public QWindow {
  Q_OBJECT

 public:
  explicit VideoSurface(const QSurfaceFormat& format);

  // Whether the picture drawn next is the first one the screen shows since the surface was
  // shown, which the renderer then reads back for ReportShown.
  bool AwaitsFirstPicture() const { return awaitingFirstPicture_; }
  void ReportShown(const QImage& picture);

  // A picture the surface shows until the stream has one of its own: drawn at once where the
  // surface is exposed, else when it is.
  void ShowStandIn(const QImage& picture);
  void DropStandIn() { standIn_ = QImage(); }
  const QImage& StandIn() const { return standIn_; }

 signals:
  // Shown, uncovered or resized: the current picture has to be drawn again.
  void drawingNeeded();
  void firstPictureShown(const QImage& picture);

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool awaitingFirstPicture_ = true;
  QImage standIn_;
};
