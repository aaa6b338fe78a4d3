#include "support/WindowManager.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kStartMilliseconds = 10'000;

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether a window manager has announced itself on the display's root window.
bool Managed(xcb_connection_t* connection) {
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name),
                            nullptr),
      &std::free);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  if (!atom) return false;
  const Owned<xcb_get_property_reply_t> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
          nullptr),
      &std::free);
  return property && xcb_get_property_value_length(property.get()) > 0;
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
