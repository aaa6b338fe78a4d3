#pragma once

#include <functional>

// How a caller waits while an address is fetched: it handles its events, waiting at most the
// given time for one (a GUI keeps painting and drops the user's input meanwhile). It answers
// whether the wait is to go on: a close the caller must carry out can cut it short.
using EventWait = std::function<bool(int maxMilliseconds)>;
