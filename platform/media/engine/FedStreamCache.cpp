/*
 * Keeps the current sizes and formats them as engine options on request.
 */
#include "platform/media/engine/FedStreamCache.h"

namespace {

FedStreamCache cache;

}  // namespace

const FedStreamCache& CurrentFedStreamCache() { return cache; }

void SetFedStreamCache(const FedStreamCache& set) { cache = set; }

FileOptions FedStreamCacheOptions() {
  // Decimal byte counts, 16 MiB giving "16777216"; feedBytes is not among them.
  return {FileOption{"demuxer-max-back-bytes", QByteArray::number(cache.backBytes)},
          FileOption{"demuxer-max-bytes", QByteArray::number(cache.aheadBytes)}};
}
