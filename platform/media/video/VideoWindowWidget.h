#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/media/video/FrameRenderer.h"

class QPainter;

// A graph's video window: a child of its owner that shows the stream's pictures over its
// whole area, is shown only while there is one to show, and hands the user's mouse and key
// input on to the message drain. Where the renderer draws on a surface of the screen, the
// window embeds it and paints the pictures itself only when asked for its looks (a grab).
class VideoWindowWidget : public QWidget {
  Q_OBJECT

 public:
  // `renderer` may be null: the stream then has no pictures and the window stays hidden.
  explicit VideoWindowWidget(FrameRenderer* renderer);

  void SetOwner(QWidget* owner);
  void SetMessageDrain(QWidget* drain) { drain_ = drain; }
  void SetPosition(const QRect& rectangle);
  // Leaves its owner, hidden, ready for the player's next stream.
  void Retire();
  // Shows `picture` as the stream's until the renderer has one of its own, fitted as the
  // renderer fits its pictures; nothing when it has one already. A surface shows it too.
  void ShowStandIn(const QImage& picture);

 signals:
  // The first picture of the stream has been painted; it is on the screen once the paint is
  // over.
  void firstPicturePainted(const QImage& painted);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EmbedSurface();
  void ShowWhenPicture();
  void ReportFirstPicture(const QImage& painted);
  void PaintStandIn(QPainter& painter);
  void DropStandIn();

  QPointer<FrameRenderer> renderer_;
  QPointer<QWidget> drain_;
  // Holds the renderer's surface; null while the pictures are painted from memory.
  QWidget* surfaceHolder_ = nullptr;
  QPointer<VideoSurface> surface_;
  bool firstPictureReported_ = false;
  QImage standIn_;
};
