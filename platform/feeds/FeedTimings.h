#pragma once

// The times the stream feeds go by, one set for the process: tests set a compressed schedule.
// GUI thread only; a feed takes the times set when it starts.

#include <chrono>

struct FeedTimings {
  // A connection that brings nothing for this long has failed.
  std::chrono::milliseconds silence{5000};
  // A playing stream that breaks off this soon after a ready connection to its provider was
  // made was cut off by it.
  std::chrono::milliseconds cutOff{5000};
  // How often the ready feeds are looked at for an end or a stream that is no transport stream.
  std::chrono::milliseconds check{200};
};

const FeedTimings& CurrentFeedTimings();
void SetFeedTimings(const FeedTimings& timings);
