/*
 * Watches and drives a process's windows from outside: it reads them over an xcb connection of its
 * own, and clicks and types by running xdotool on the same display. ShownWindowsOf asks the server
 * afresh on each call, and the waiting functions repeat it every 10 ms until their condition or
 * deadline is met. A window may vanish between two requests, so a missing reply is taken as
 * absence, not as an error.
 */
#include "support/XDisplay.h"

#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// xcb's replies are malloc'ed.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Lets the reply type be deduced, so that each call site gets a pointer that frees its reply.
template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, &std::free);
}

// Titles are cut for the window system, so a few screens of text are plenty to read.
constexpr std::uint32_t kLongestTitle = 1 << 20;  // in 32-bit units

// A window property that holds one 32-bit value.
std::optional<std::uint32_t> Value32(const QByteArray& property) {
  // A missing property arrives here as an empty array and so gives no value. The bytes are copied
  // out because the array's data need not be aligned for a 32-bit read.
  if (property.size() != 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, property.constData(), 4);
  return value;
}

}  // namespace

XDisplay::XDisplay(const QString& display)
    : display_(display), connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
  // xcb_connect returns an object even when it fails, and that object must be released too. The
  // destructor does not run after a throw from here, so it is done by hand.
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to the X display " + display.toStdString());
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDisplay::~XDisplay() { xcb_disconnect(connection_); }

// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request itself fails.
std::uint32_t XDisplay::Atom(const char* name) const {
  const auto reply = Owned(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

// `longestRead` counts 32-bit units: 1 reads at most 4 bytes. A property that is missing or of
// another type than `type` gives an empty array. The bytes are copied, as the reply is freed on
// return.
QByteArray XDisplay::Property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                              std::uint32_t longestRead) const {
  const auto reply = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, longestRead),
      nullptr));
  if (!reply) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

QString XDisplay::Title(std::uint32_t window) const {
  return QString::fromUtf8(
      Property(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), kLongestTitle));
}

std::optional<long long> XDisplay::SessionBusStartedForTheDisplay() const {
  QFile machineId(QStringLiteral("/etc/machine-id"));
  // If the first file does not open, the same QFile is pointed at the second place, and the next
  // line tries that one.
  if (!machineId.open(QIODevice::ReadOnly)) machineId.setFileName("/var/lib/dbus/machine-id");
  if (!machineId.isOpen() && !machineId.open(QIODevice::ReadOnly)) return std::nullopt;
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr) return std::nullopt;
  // The name dbus-launch owns the bus's window by, as libdbus asks it for the bus.
  const QByteArray selection = "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + "_" +
                               machineId.readAll().trimmed();
  const auto owner = Owned(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, Atom(selection.constData())), nullptr));
  if (!owner || owner->owner == XCB_NONE) return std::nullopt;
  const std::optional<std::uint32_t> pid =
      Value32(Property(owner->owner, Atom("_DBUS_SESSION_BUS_PID"), XCB_ATOM_CARDINAL, 1));
  // 0 means that the selection has an owner but its process id could not be read; nullopt means
  // that no owner was found.
  return pid ? std::optional<long long>(*pid) : std::optional<long long>(0);
}

// Looks only at direct children of the root window. A window that a window manager has put inside
// a frame is no longer one of them, so this fits a display without such a manager.
QList<XDisplay::Window> XDisplay::ShownWindowsOf(long long pid) const {
  const std::uint32_t pidAtom = Atom("_NET_WM_PID");
  const std::uint32_t typeAtom = Atom("_NET_WM_WINDOW_TYPE");
  const std::uint32_t dialogAtom = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
  QList<Window> windows;
  const auto tree =
      Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t window = children[i];
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // A window without a process id compares unequal to every `pid` and is skipped.
    if (Value32(Property(window, pidAtom, XCB_ATOM_CARDINAL, 1)) != pid) continue;
    // Reads one atom, so only the first type in a window's list counts; a window with no type is
    // not a dialog.
    const bool dialog = Value32(Property(window, typeAtom, XCB_ATOM_ATOM, 1)) == dialogAtom;
    windows.append({window, Title(window), dialog});
  }
  return windows;
}

// Looks at least once, even with a timeout of 0. `wanted` may be asked about the same window again
// on each round, with its title read anew.
std::optional<XDisplay::Window> XDisplay::WaitForWindow(
    long long pid, const std::function<bool(const Window&)>& wanted,
    int timeoutMilliseconds) const {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  do {
    for (const Window& window : ShownWindowsOf(pid))
      if (wanted(window)) return window;
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return std::nullopt;
}

std::optional<XDisplay::Window> XDisplay::WaitForMainWindow(long long pid,
                                                            int timeoutMilliseconds) const {
  return WaitForWindow(
      pid, [](const Window& window) { return !window.dialog; }, timeoutMilliseconds);
}

// Gone means no longer among the shown windows of `pid`: a hidden window counts as well as a
// destroyed one, and an id that was never shown gives true at once.
bool XDisplay::WaitUntilGone(long long pid, std::uint32_t window, int timeoutMilliseconds) const {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  do {
    const QList<Window> shown = ShownWindowsOf(pid);
    if (std::none_of(shown.begin(), shown.end(), [&](const Window& w) { return w.id == window; }))
      return true;
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return false;
}

// Only asks: the client decides what to do with the message, and this does not wait for it.
// WaitUntilGone can tell when the window has left.
void XDisplay::RequestClose(std::uint32_t window) const {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // As the window manager does: to the client that made the window, whatever it listens for.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // xcb buffers its requests and nothing here waits for a reply, so without the flush the message
  // could stay unsent.
  xcb_flush(connection_);
}

// Sets DISPLAY for the child alone, leaving this process's own environment as it is. A run over
// the timeout is killed, and neither that nor a failing exit code is reported to the caller.
void XDisplay::Xdotool(const QStringList& arguments, int timeoutMilliseconds) const {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  xdotool.setProcessEnvironment(environment);
  xdotool.start(QStringLiteral("xdotool"), arguments);
  if (xdotool.waitForFinished(timeoutMilliseconds)) return;
  xdotool.kill();
  xdotool.waitForFinished();
}

// `point` counts from the window's top left corner. With `clicks` 2 the end of the command is
// "click --repeat 2 --delay 60 1": button 1 twice, 60 ms apart.
void XDisplay::Pointer(std::uint32_t window, QPoint point, int clicks) const {
  Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
           QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
           QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
           QStringLiteral("60"), QStringLiteral("1")});
}

void XDisplay::Click(std::uint32_t window, QPoint point) const { Pointer(window, point, 1); }

void XDisplay::DoubleClick(std::uint32_t window, QPoint point) const { Pointer(window, point, 2); }

void XDisplay::Keys(std::uint32_t window, const QString& keys) const {
  // The keys go to whichever window has the focus, so --sync makes xdotool wait for the focus
  // change before it types the first one.
  Xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                      QString::number(window), QStringLiteral("key"), QStringLiteral("--delay"),
                      QStringLiteral("60")} +
          keys.split(' '));
}
