#pragma once

#include "support/streaming/Listener.h"
#include "support/streaming/TsTimeline.h"

namespace streaming {

// A place in a looping play-out: which round of the file, and which packet of it.
struct PlayPosition {
  long long round = 0;
  int packet = 0;
};

// The answer head of the HTTP servers of a transport stream.
QByteArray TsResponseHead();

// Where a file looping since `fileStart` is at `now`: the first packet not yet due.
PlayPosition PositionAt(const TsTimeline& timeline, Clock::time_point fileStart,
                        Clock::time_point now);

// Sends the file from `from` on, each packet when it is due on the loop that started at
// `fileStart`, until `until`. True when `until` came; false when the client is gone or the
// server stops.
bool PlayOut(Connection& connection, const TsTimeline& timeline, Clock::time_point fileStart,
             PlayPosition from, Clock::time_point until);

// Sends random bytes, which no demuxer takes for a stream, at a brisk rate until the client
// is gone or the server stops.
void SendGarbage(Connection& connection);

}  // namespace streaming
