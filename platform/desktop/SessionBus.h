#pragma once

// The session bus, connected to away from the GUI thread: the bus library's greeting waits for
// the bus's answer (up to its own 25 s), and a bus that never answers would hold the window so.

#include <QDBusConnection>
#include <QObject>
#include <functional>

// Calls `use` on the GUI thread with the session bus once it is connected: at once when it
// already is, later while the connection is being made; never when there is no bus, when
// `context` goes first, or when the application ends first. Called on the GUI thread.
void WithSessionBus(QObject* context, std::function<void(QDBusConnection& bus)> use);
