/*
 * Keeps one static set; references handed out see later replacements.
 */
#include "platform/feeds/FeedTimings.h"

namespace {

FeedTimings timings;

}  // namespace

const FeedTimings& CurrentFeedTimings() { return timings; }

void SetFeedTimings(const FeedTimings& set) { timings = set; }
