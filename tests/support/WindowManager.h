#pragma once

// A window manager (openbox) on the display while it lives: full screen and the maximised state
// are its to give. Whatever starts one has the display to itself: it frames and places every
// window on it.

#include <QProcess>

class WindowManager {
 public:
  // Returns once the window manager has taken the display; throws std::runtime_error when it
  // does not start or take it within a few seconds.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  QProcess process_;
};
