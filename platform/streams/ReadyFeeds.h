#pragma once

// The streams kept ready for the channels the program may switch to next, so that a switch to
// one of them starts from bytes already there: each a feed of its own, held from its latest
// key frame, or a live HLS channel from its latest segment (its playlist refreshed, no
// connection held between fetches). Only MPEG-TS over http(s), and HLS of it, is kept so. A
// provider (scheme, host and port) that refuses a ready connection as one allowing no second
// connection does, or whose playing stream breaks off within the cut-off time (FeedTimings.h)
// after one was made, gets none for the rest of the run; any other failure leaves that one
// channel out. GUI thread only; the feeds go
// when the application ends.

#include <QByteArray>
#include <QList>
#include <memory>

#include "platform/streams/StreamFeed.h"

namespace readyfeeds {

// Keeps the streams of these addresses (as typed) ready, and lets go of those kept for others.
// An address that cannot be kept ready is passed over.
void KeepReady(const QList<QByteArray>& addresses);

// The feed kept ready for `address`, taken out of the ready ones; null when there is none.
// `userAgent` is what the engine sends: ready feeds send it too.
std::shared_ptr<StreamFeed> Take(const QByteArray& address, const QByteArray& userAgent);

// The playing stream of `address` has broken off.
void PlayingBroke(const QByteArray& address);

// The bytes the feeds kept ready hold together.
qsizetype ReadyBytes();

}  // namespace readyfeeds
