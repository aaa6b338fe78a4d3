#pragma once

#include <functional>

// How a caller waits while an address is fetched: it handles its events, waiting at most the
// given time for one (a GUI keeps painting and drops the user's input meanwhile).
using EventWait = std::function<void(int maxMilliseconds)>;
