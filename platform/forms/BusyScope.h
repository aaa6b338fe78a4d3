#pragma once

// While the program waits inside a slow platform call (opening a stream), its windows go on
// painting and resizing but take no user input, the cursor shows that the program is busy,
// and a close request waits until the wait is over.

class QWidget;

class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // Handles pending events other than user input, waiting at most maxMilliseconds for one.
  void ProcessEvents(int maxMilliseconds);

  // Whether a wait is in progress.
  static bool Active();
  // Called by a window's close handling while Active(): the window is closed again when the
  // outermost wait ends.
  static void DeferClose(QWidget* window);
};
