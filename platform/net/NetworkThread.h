#pragma once

// The thread that makes and reads every connection efir makes itself ("efir-feeds"), so that
// neither the GUI thread nor the engine's ever waits for the network: one event loop, one
// libcurl multi handle. Started by the first call; ended, with everything it runs, when the
// application ends, waiting for it a second at most.

#include <functional>

namespace network {

// Runs `call` on the thread, calls in the order they were posted. False, and `call` never
// runs, once the application has ended.
bool Post(std::function<void()> call);

// `call` runs on the thread when the application ends, before the calls registered earlier
// and before the multi handle goes: the owners of transfers let go of them there.
void AtEnd(std::function<void()> call);

}  // namespace network
