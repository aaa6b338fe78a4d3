#pragma once

// The connections of stream feeds, made and read on the network thread (NetworkThread.h), so
// that neither the GUI thread nor the engine's ever waits for the network. They end, with the
// thread, when the application ends.

#include <cstdint>
#include <functional>
#include <memory>

class FeedBuffer;
class FeedConnection;

namespace feedconnections {

// Runs `make` on the network thread; the connection it makes fills `buffer`, and reads on
// when a reader makes room there. Returns the number Close takes; 0, with the buffer ended as
// refused, once the application has ended.
std::uint64_t Start(FeedBuffer& buffer, std::function<std::unique_ptr<FeedConnection>()> make);

// Ends the connection; the buffer keeps what it holds. Connections are started and closed in
// the order these calls are made, so one closed before another is started is gone first.
void Close(std::uint64_t connection);

}  // namespace feedconnections
