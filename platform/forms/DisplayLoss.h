#pragma once

// The display going away under the program: the X server ends (as at the end of a plain window
// manager's login) or the Wayland compositor does. Qt's window system plugin then prints its
// "connection broke" line and ends the process on the spot, from whichever thread noticed: that
// line is all the program learns of it. While a DisplayLoss lives, the line makes the program's
// last work run on the GUI thread, and the process ends with that work's status right after
// it, before any static destructor could wait for a thread left behind.

#include <functional>

class DisplayLoss {
 public:
  // `lastWork` runs once, on the GUI thread, when the display is lost, and returns the exit
  // status. It must not need the window system, which is gone. One at a time.
  explicit DisplayLoss(std::function<int()> lastWork);
  ~DisplayLoss();
  DisplayLoss(const DisplayLoss&) = delete;
  DisplayLoss& operator=(const DisplayLoss&) = delete;

  // Whether the display has been lost, so that the last work runs now, even inside a wait.
  static bool Lost();

  const std::function<int()>& LastWork() const { return lastWork_; }

 private:
  std::function<int()> lastWork_;
};
