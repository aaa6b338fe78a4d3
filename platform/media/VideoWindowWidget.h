#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/media/FrameRenderer.h"

// A graph's video window: a child of its owner that paints the stream's pictures over its
// whole area, is shown only while there is one to paint, and hands the user's mouse and key
// input on to the message drain.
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

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowWhenPicture();

  QPointer<FrameRenderer> renderer_;
  QPointer<QWidget> drain_;
  bool firstPictureReported_ = false;
};
