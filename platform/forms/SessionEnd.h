#pragma once

// The end of the session, as the desktop and the system announce it: SIGTERM, SIGHUP and SIGINT,
// the session manager's request to save, and the display going away. Each closes the main window
// the way the user's close does, so its close handler saves the user's work; a lost display
// runs the close handler alone, without the window system, and the process ends right after it
// with status 0, or 1 when the close failed. A signal then ends the program even when the
// close failed; while the session ends no modal box waits for an answer. One that arrives while
// the program waits inside a platform call is carried out as soon as the wait is over. One that
// arrives while a box of the start-up waits ends the program as soon as the box is gone, before
// the message loop runs.

#include <QObject>
#include <array>
#include <optional>

#include "platform/forms/DisplayLoss.h"

class QSessionManager;
class QSocketNotifier;
class QWidget;

class SessionEnd : public QObject {
  Q_OBJECT

 public:
  // Watches for the session's end on behalf of `window` until destroyed. One at a time.
  explicit SessionEnd(QWidget* window);
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // Whether the session's end is under way, so that nothing may wait for the user.
  static bool Ending();

  // The exit code of a session's end that came before the message loop ran, while a box of the
  // start-up waited for the user.
  std::optional<int> EndBeforeLoop() const { return endBeforeLoop_; }
  // Runs the message loop and returns its exit code; returns EndBeforeLoop() instead, without
  // running it, when there is one.
  int Exec();

 private:
  void OnSignal();
  void OnCommitData(QSessionManager& manager);
  void OnAboutToQuit();
  // Runs `step` now, or as soon as the program's wait inside a platform call is over.
  void OutsideWait(void (SessionEnd::*step)());
  // Closes the window and ends the message loop, successful or not.
  void Terminate();
  // Closes the main window unless it has been closed already.
  void CloseOpenWindow();
  // Closes the window with no box allowed to wait; returns whether it closed.
  bool CloseWindow();
  // Runs the window's close handler with no box allowed to wait, leaving the window to the
  // window system that is gone; returns the exit status.
  int CloseAfterDisplayLoss();

  QWidget* window_;
  std::array<int, 2> pipe_{-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  bool terminating_ = false;
  bool looping_ = false;
  // The exit code of a session's end that came before the message loop ran.
  std::optional<int> endBeforeLoop_;
  DisplayLoss displayLoss_{[this] { return CloseAfterDisplayLoss(); }};
};
