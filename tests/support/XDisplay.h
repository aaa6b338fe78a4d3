#pragma once

// An X display seen as a window manager sees it: the top-level windows a process shows, the
// ordinary ones and the dialogs, and the close request a window's close button sends. For
// tests that drive a real copy of the program there, also through its boxes.

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct xcb_connection_t;

class XDisplay {
 public:
  struct Window {
    std::uint32_t id;
    QString title;
    // A dialog or message box rather than an ordinary window.
    bool dialog;
  };

  // Connects to the display (":N"); throws when it cannot.
  explicit XDisplay(const QString& display);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // The process's top-level windows that are on the screen.
  QList<Window> ShownWindowsOf(long long pid);
  // Waits until the process shows a window the test wants; none when it never does.
  std::optional<Window> WaitForWindow(long long pid,
                                      const std::function<bool(const Window&)>& wanted,
                                      int timeoutMilliseconds = 30'000);
  // Waits until the window is no longer on the screen.
  bool WaitUntilGone(long long pid, std::uint32_t window, int timeoutMilliseconds = 30'000);
  void RequestClose(std::uint32_t window);

 private:
  std::uint32_t Atom(const char* name);

  xcb_connection_t* connection_;
  std::uint32_t root_;
};
