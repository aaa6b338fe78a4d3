#pragma once

// The main window of a running efir on an X display, used the way the user and the
// window manager do: the pointer through xdotool, the close request as the window manager's
// WM_DELETE_WINDOW message.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>

struct xcb_connection_t;

class EfirWindow {
 public:
  explicit EfirWindow(const QString& display);
  ~EfirWindow();
  EfirWindow(const EfirWindow&) = delete;
  EfirWindow& operator=(const EfirWindow&) = delete;

  // Waits until the process `pid` shows a window; false when it did not within the timeout.
  bool Find(qint64 pid, int timeoutMilliseconds = 30'000);
  // The window's title as the window manager reads it.
  QString Title() const;
  // Clicks at a point of the window's design layout (client coordinates at 13 pixels of text).
  void Click(QPoint point) const;
  void DoubleClick(QPoint point) const;
  // Asks the window to close, as the window manager does for the title bar's close button.
  void RequestClose() const;

  // Points of the design layout: row `row` of the channel list (0 is the title row), and the
  // Delete button.
  static QPoint ListRow(int row);
  static QPoint DeleteButton();

 private:
  std::uint32_t Atom(const char* name) const;
  void Pointer(QPoint point, int clicks) const;

  QByteArray Xdotool(const QStringList& arguments, int timeoutMilliseconds = 10'000) const;

  QString display_;
  xcb_connection_t* connection_;
  std::uint32_t window_ = 0;
};
