#pragma once

#include <functional>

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

// Packets sent so far: everything before `end`.
using SentUpTo = std::function<void(PlayPosition end)>;

// Where a play-out goes: waiting until a moment, false when the server stops first; and
// sending bytes, false when the client is gone.
struct PlayOutSink {
  std::function<bool(Clock::time_point)> waitUntil;
  std::function<bool(const char* bytes, size_t length)> send;
};

// Sends the file from `from` on, each packet when it is due on the loop that started at
// `fileStart`, until `until`, telling `sent` (if given) after each send. True when `until`
// came; false when the client is gone or the server stops.
bool PlayOut(const PlayOutSink& sink, const TsTimeline& timeline, Clock::time_point fileStart,
             PlayPosition from, Clock::time_point until, const SentUpTo& sent = {});
bool PlayOut(Connection& connection, const TsTimeline& timeline, Clock::time_point fileStart,
             PlayPosition from, Clock::time_point until, const SentUpTo& sent = {});

// Where a client joining at `from` has the last packet of the first key frame it can decode
// from its start.
PlayPosition FirstWholeKeyFrame(const TsTimeline& timeline, PlayPosition from);

// Whether everything before `end` includes the packet at `at`.
bool SentPast(PlayPosition end, PlayPosition at);

// Sends random bytes, which no demuxer takes for a stream, at a brisk rate until the client
// is gone or the server stops.
void SendGarbage(Connection& connection);

}  // namespace streaming
