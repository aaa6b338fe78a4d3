#pragma once

// An X display seen as a window manager and a user see it: the top-level windows a process
// shows, the ordinary ones and the dialogs, their titles, the close request a window's close
// button sends, and the pointer's clicks (through xdotool). For tests that drive a real copy of
// the program there, also through its boxes.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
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
  QList<Window> ShownWindowsOf(long long pid) const;
  // Waits until the process shows a window the test wants; none when it never does.
  std::optional<Window> WaitForWindow(long long pid,
                                      const std::function<bool(const Window&)>& wanted,
                                      int timeoutMilliseconds = 30'000) const;
  // Waits until the process shows its main window, the one that is no dialog.
  std::optional<Window> WaitForMainWindow(long long pid, int timeoutMilliseconds = 30'000) const;
  // Waits until the window is no longer on the screen.
  bool WaitUntilGone(long long pid, std::uint32_t window, int timeoutMilliseconds = 30'000) const;

  // The process id of the session bus that dbus-launch started for the display and published
  // there for the user (0 when it gave none); nullopt when no bus was started for it.
  std::optional<long long> SessionBusStartedForTheDisplay() const;

  // The window's title as the window manager reads it.
  QString Title(std::uint32_t window) const;
  // Asks the window to close, as the window manager does for the title bar's close button.
  void RequestClose(std::uint32_t window) const;
  // Clicks at a point of the window's client area.
  void Click(std::uint32_t window, QPoint point) const;
  void DoubleClick(std::uint32_t window, QPoint point) const;
  // Gives the window the keyboard's focus and presses keys by their X names, one after the
  // other, as the user types them.
  void Keys(std::uint32_t window, const QString& keys) const;

 private:
  std::uint32_t Atom(const char* name) const;
  // The window's property of `type`, as raw bytes.
  QByteArray Property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                      std::uint32_t longestRead) const;
  void Pointer(std::uint32_t window, QPoint point, int clicks) const;
  void Xdotool(const QStringList& arguments, int timeoutMilliseconds = 10'000) const;

  QString display_;
  xcb_connection_t* connection_;
  std::uint32_t root_;
};
