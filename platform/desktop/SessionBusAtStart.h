#pragma once

// The session bus, as libdbus finds it for Qt: for the window system library's accessibility
// bridge, which calls it while the first window is made, and for the screen-saver hold. libdbus
// waits for a bus's answers without a bound of its own (a bus that takes the connection and
// never answers holds the start for good), and with no bus named it starts one for the X
// display, which outlives the program. Qt has no setting that keeps its bridge off the bus, so
// the bus is looked at before the application object exists, within a short bound.

#include <QByteArrayView>
#include <QDeadlineTimer>

// Whether the bus at the D-Bus `address` answers a greeting before `deadline`: it takes the
// connection, the authentication and the bus's own "Hello". An address of any transport other
// than unix sockets is taken to answer, being left to libdbus; one that lists several is
// looked at as libdbus goes through them, up to the first that takes the connection.
bool SessionBusAnswers(QByteArrayView address, QDeadlineTimer deadline);

// Names, in DBUS_SESSION_BUS_ADDRESS, the bus libdbus would use (the one named, or the user's
// bus in the runtime folder) when it answers within half a second, and otherwise no bus at
// all: the program then runs without one, and none is started for it. Waits up to that long;
// to be called before the application object is made.
void UseSessionBusOnlyIfItAnswers();
