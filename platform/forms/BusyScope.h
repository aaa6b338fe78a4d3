#pragma once

// While the program waits inside a slow platform call (opening a stream), its windows go on
// painting and resizing but take no user input, the cursor shows that the program is busy,
// and a close request waits until the wait is over.

#include <functional>

class QObject;
class QWidget;

class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // Handles pending events, waiting at most maxMilliseconds for one. Close requests reach the
  // windows; the user's presses, moves, wheel turns and keys are dropped.
  void ProcessEvents(int maxMilliseconds);
  // ProcessEvents for a wait that gives way to a close: returns false, without waiting again
  // once a close waits, so that the caller's wait ends.
  bool ProcessEventsUnlessClosing(int maxMilliseconds);

  // Whether a wait is in progress.
  static bool Active();
  // Whether a close, or the session's end, waits for the outermost wait to end: a wait that may
  // be given up on gives way to it.
  static bool CloseWaiting();
  // Called while Active(): `action` runs from the event loop as soon as the outermost wait has
  // ended, after the actions held before it.
  static void AfterWait(std::function<void()> action);
  // Called by a window's close handling while Active(): the window is closed again when the
  // outermost wait ends, however many requests came.
  static void DeferClose(QWidget* window);
  // Key presses sent to `receiver` are no longer dropped during a wait, so that its own event
  // filters can take them (a TV remote, whose keys may give the wait up); null: none are.
  static void PassKeysTo(QObject* receiver);
};
