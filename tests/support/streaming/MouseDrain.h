#pragma once

#include <QMouseEvent>
#include <QWidget>

// A video window's message drain that keeps where the last press and double click landed, in
// its own coordinates.
struct MouseDrain : QWidget {
  QPoint pressedAt{-1, -1};
  QPoint doubleClickedAt{-1, -1};

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressedAt = event->position().toPoint(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    doubleClickedAt = event->position().toPoint();
  }
};
