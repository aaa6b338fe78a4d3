#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/media/FrameRenderer.h"

// Paints a renderer's current picture over the whole view; black while there is none.
class FrameView : public QWidget {
  Q_OBJECT

 public:
  FrameView(FrameRenderer* renderer, std::function<void()> shown, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<FrameRenderer> renderer_;
  std::function<void()> shown_;
};
