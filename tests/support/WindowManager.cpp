#include "support/WindowManager.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kStartMilliseconds = 10'000;

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The window a _NET_SUPPORTING_WM_CHECK property names; none when `window` has no such property
// or no longer exists.
std::optional<xcb_window_t> CheckWindowOf(xcb_connection_t* connection, xcb_atom_t atom,
                                          xcb_window_t window) {
  const Owned<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, atom, XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &std::free);
  if (!property || xcb_get_property_value_length(property.get()) < 4) return std::nullopt;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

// Whether a running window manager has announced itself: the root window names a check window
// that names itself. The root's property outlives the manager that set it, so a manager that
// has just ended still seems to be there unless its check window is looked at too.
bool Managed(xcb_connection_t* connection) {
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name),
                            nullptr),
      &std::free);
  if (!atom) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::optional<xcb_window_t> check = CheckWindowOf(connection, atom->atom, root);
  return check && CheckWindowOf(connection, atom->atom, *check) == check;
}

}  // namespace

WindowManager::WindowManager() {
  process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!process_.waitForStarted()) throw std::runtime_error("openbox did not start");
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(nullptr, nullptr), &xcb_disconnect);
  const QDeadlineTimer deadline(kStartMilliseconds);
  while (!Managed(connection.get())) {
    if (deadline.hasExpired() || process_.state() != QProcess::Running)
      throw std::runtime_error("openbox did not take the display");
    QThread::msleep(20);
  }
}

WindowManager::~WindowManager() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished();
}
