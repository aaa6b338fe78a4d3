/*
 * Drives another process's window over two routes: xdotool child processes find it and move the
 * pointer, while an xcb connection of its own reads the title and sends the close request. Find
 * stores the window id that the title, click and close methods use, so it has to succeed before
 * them. Click points are relative to that window.
 */
#include "EfirWindow.h"

#include <xcb/xcb.h>

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <memory>

QByteArray EfirWindow::Xdotool(const QStringList& arguments, int timeoutMilliseconds) const {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  xdotool.setProcessEnvironment(environment);
  xdotool.start(QStringLiteral("xdotool"), arguments);
  // This is also false when xdotool could not be started; either way the caller gets an empty
  // result, the same as for a failing exit code.
  if (!xdotool.waitForFinished(timeoutMilliseconds)) {
    xdotool.kill();
    xdotool.waitForFinished();
    return {};
  }
  return xdotool.exitCode() == 0 ? xdotool.readAllStandardOutput() : QByteArray();
}

namespace {

// The list and the Delete button of the window's design.
constexpr QPoint kListTopLeft{9, 360};
constexpr int kListEdge = 2;  // the sunken 3-D border
constexpr int kRowHeight = 18;
// Integer division puts the centre at (485, 503).
constexpr QPoint kDeleteButtonCentre{448 + 75 / 2, 491 + 25 / 2};

}  // namespace

EfirWindow::EfirWindow(const QString& display)
    : display_(display), connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {}

EfirWindow::~EfirWindow() { xcb_disconnect(connection_); }

bool EfirWindow::Find(qint64 pid, int timeoutMilliseconds) {
  // With --sync xdotool itself blocks until a window matches, so the timeout is what ends the wait
  // when none appears.
  const QByteArray found =
      Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--pid"), QString::number(pid)},
              timeoutMilliseconds);
  bool ok = false;
  // Takes the first line if several windows match. Empty output fails the conversion, leaving
  // window_ at 0 and the result false.
  window_ = found.split('\n').value(0).toUInt(&ok);
  return ok;
}

std::uint32_t EfirWindow::Atom(const char* name) const {
  // The 0 means the atom is created if no client has interned it yet.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // Replies from xcb are allocated with malloc and belong to the caller, hence std::free as the
  // deleter.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

QString EfirWindow::Title() const {
  // Titles are cut for the window system, so a few screens of text are plenty to read.
  constexpr std::uint32_t kLongestRead = 1 << 20;  // in 32-bit units
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection_, 0, window_, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, kLongestRead);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
  if (!reply) return {};
  // The property value is not null-terminated, so its length has to be passed along.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

void EfirWindow::Pointer(QPoint point, int clicks) const {
  // One xdotool run chains the move and the click; a double click is two presses of button 1 with
  // a 60 ms delay.
  Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window_),
           QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
           QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
           QStringLiteral("60"), QStringLiteral("1")});
}

void EfirWindow::Click(QPoint point) const { Pointer(point, 1); }

void EfirWindow::DoubleClick(QPoint point) const { Pointer(point, 2); }

void EfirWindow::RequestClose() const {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // As the window manager does: to the client that made the window, whatever it listens for.
  xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // xcb buffers requests, so without the flush the message could stay unsent.
  xcb_flush(connection_);
}

QPoint EfirWindow::ListRow(int row) {
  // Row 1 gives x = 9 + 2 + 60 = 71 and y = 360 + 2 + 18 + 9 = 389, the middle of that row's
  // height.
  return kListTopLeft + QPoint(kListEdge + 60, kListEdge + row * kRowHeight + kRowHeight / 2);
}

QPoint EfirWindow::DeleteButton() { return kDeleteButtonCentre; }
