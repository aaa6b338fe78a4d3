#include "support/XDisplay.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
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

template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, &std::free);
}

}  // namespace

XDisplay::XDisplay(const QString& display)
    : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to the X display " + display.toStdString());
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDisplay::~XDisplay() { xcb_disconnect(connection_); }

std::uint32_t XDisplay::Atom(const char* name) {
  const auto reply = Owned(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

QList<XDisplay::Window> XDisplay::ShownWindowsOf(long long pid) {
  const std::uint32_t pidAtom = Atom("_NET_WM_PID");
  const std::uint32_t nameAtom = Atom("_NET_WM_NAME");
  const std::uint32_t utf8Atom = Atom("UTF8_STRING");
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
    const auto owner = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
        *static_cast<std::uint32_t*>(xcb_get_property_value(owner.get())) != pid)
      continue;
    const auto name = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, nameAtom, utf8Atom, 0, 1024),
        nullptr));
    const QString title =
        name ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                 xcb_get_property_value_length(name.get()))
             : QString();
    const auto type = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, typeAtom, XCB_ATOM_ATOM, 0, 1),
        nullptr));
    const bool dialog =
        type && xcb_get_property_value_length(type.get()) == 4 &&
        *static_cast<std::uint32_t*>(xcb_get_property_value(type.get())) == dialogAtom;
    windows.append({window, title, dialog});
  }
  return windows;
}

std::optional<XDisplay::Window> XDisplay::WaitForWindow(
    long long pid, const std::function<bool(const Window&)>& wanted, int timeoutMilliseconds) {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  do {
    for (const Window& window : ShownWindowsOf(pid))
      if (wanted(window)) return window;
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return std::nullopt;
}

bool XDisplay::WaitUntilGone(long long pid, std::uint32_t window, int timeoutMilliseconds) {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  do {
    const QList<Window> shown = ShownWindowsOf(pid);
    if (std::none_of(shown.begin(), shown.end(), [&](const Window& w) { return w.id == window; }))
      return true;
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return false;
}

void XDisplay::RequestClose(std::uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}
