/*
 * Serves a kept stream as consecutive reads. Read empties `first_`, which holds the tables and
 * later each block fetched from KeptStream, before fetching more; KeptStream::Read moves `offset_`
 * on. When the bytes at `offset_` are gone, new tables and a new offset are taken together.
 */
#include "platform/timeshift/KeptReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

KeptReader::KeptReader(std::shared_ptr<const KeptStream> kept, const KeptStream::Start& start,
                       std::function<bool()> ended)
    : kept_(std::move(kept)),
      ended_(std::move(ended)),
      first_(start.tables),
      offset_(start.offset) {}

qint64 KeptReader::Read(char* into, qint64 size) {
  while (!stopped_) {
    if (!first_.isEmpty()) return Hand(into, size);
    if (!kept_->Holds(offset_)) GoOnAtOldest();
    if (!first_.isEmpty()) continue;
    // Looked at before the read: what came before the end is read first.
    const bool ended = ended_ && ended_();
    // Comes back empty after a wait without bytes, and the loop then looks at `stopped_` and the
    // end again.
    first_ = kept_->Read(offset_, size, kEndLookMilliseconds, [this] { return stopped_.load(); });
    if (!first_.isEmpty()) return Hand(into, size);
    if (ended) return 0;
  }
  return -1;
}

qint64 KeptReader::Hand(char* into, qint64 size) {
  const qint64 handed = std::min<qint64>(size, first_.size());
  std::memcpy(into, first_.constData(), static_cast<std::size_t>(handed));
  first_.remove(0, handed);
  return handed;
}

void KeptReader::GoOnAtOldest() {
  // Every key frame is later than minus infinity, so this yields the oldest one kept.
  const std::optional<KeptStream::Start> oldest =
      kept_->KeyFrameAt(-std::numeric_limits<double>::infinity());
  if (!oldest) return;
  first_ = oldest->tables;
  offset_ = oldest->offset;
}

void KeptReader::Stop() {
  // Set before the wake, so that a woken reader finds it true.
  stopped_ = true;
  kept_->Wake();
}
