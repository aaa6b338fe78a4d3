#pragma once

// The thread that makes and reads the connections of stream feeds, so that neither the GUI thread
// nor the engine's ever waits for the network. Started with the first feed; ended, with every
// connection it still has, when the application ends.

#include <QNetworkRequest>
#include <cstdint>
#include <memory>

#include "platform/streams/HlsStart.h"

class FeedBuffer;

namespace feednetwork {

// Starts the request on the network thread; what it receives goes into `buffer`. A connection
// that brings nothing for `silenceMilliseconds` has failed. Returns the number Close takes.
std::uint64_t Start(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                    int silenceMilliseconds);

// Starts reading the live HLS channel of `request` (its header fields go with every fetch)
// segment after segment into `buffer`, on the network thread (HlsFeed). Returns the number Close
// takes.
std::uint64_t StartHls(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                       HlsStart start, int silenceMilliseconds);

// Ends the connection; the buffer keeps what it holds. Requests are started and closed in the
// order these calls are made, so a connection closed before another is started is gone first.
void Close(std::uint64_t request);

// Reads on, once a reader has made room in the request's full buffer.
void Pull(std::uint64_t request);

}  // namespace feednetwork
