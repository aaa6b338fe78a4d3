#pragma once

#include <QEvent>

// The mouse, wheel and key events a video surface passes on to the window it is embedded in,
// and a video window (but the wheel) to its message drain.
inline bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}
