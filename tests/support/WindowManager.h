#pragma once

// A window manager (openbox) on the display while it lives: full screen and the maximised state
// are its to give. Whatever starts one has the display to itself: it frames and places every
// window on it.

#include <QProcess>
#include <stdexcept>

class WindowManager {
 public:
  WindowManager() {
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_.waitForStarted()) throw std::runtime_error("openbox did not start");
  }
  ~WindowManager() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished();
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  QProcess process_;
};
