#pragma once

// How much of a stream efir fetches itself the engine holds in its demuxer cache, behind and
// ahead of what it plays, and how much the feed holds for an engine that has stopped reading
// before it goes on without it (what is kept serves the engine then). One set for the
// process: tests set small ones. GUI thread only; a stream takes the sizes set when it opens.

#include "platform/media/engine/FileOptions.h"
#include "platform/pipe/FeedBuffer.h"

struct FedStreamCache {
  // Small behind: what efir keeps serves steps further back, as fast.
  qint64 backBytes = qint64{16} * 1024 * 1024;
  qint64 aheadBytes = qint64{128} * 1024 * 1024;
  qint64 feedBytes = FeedBuffer::kMaxAheadBytes;
};

const FedStreamCache& CurrentFedStreamCache();
void SetFedStreamCache(const FedStreamCache& cache);
// The cache's options for one stream's loadfile.
FileOptions FedStreamCacheOptions();
