#pragma once

// Telling whether what the user dropped on the list is a programme guide (XMLTV, plain or
// gzip) by its content: a local file is read, an http(s) address fetched as far as its first
// bytes.

#include <QDeadlineTimer>
#include <QString>
#include <functional>

// Waits for the network, handling events with `wait` (which says whether to go on) until
// `deadline`; a guide that does not answer in time is none.
bool HoldsGuide(const QString& address, QDeadlineTimer deadline,
                const std::function<bool(int maxMilliseconds)>& wait);
