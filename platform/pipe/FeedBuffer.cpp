/*
 * Holds a stream's bytes between the thread that receives them and the one that reads them, all
 * state under one mutex. Received appends to held_, wakes Read and passes the bytes to the tap;
 * Read blocks until there are bytes, an end or a cancel. The buffer is either read, with the
 * sender expected to ask HasRoom and wait for roomMade_, or kept ready, with a trim or the latest
 * segment bounding it. Callbacks are copied under the lock and called after it is released, so
 * they may call the buffer again; Tap's first call is the exception.
 */
#include "platform/pipe/FeedBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

void FeedBuffer::Responded(Response response) {
  const std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

void FeedBuffer::Received(const QByteArray& bytes) {
  std::function<void()> change;
  std::function<void(const QByteArray&)> tap;
  std::function<void()> drained;
  {
    const std::lock_guard lock(mutex_);
    if (bytes.isEmpty() || end_ != End::None) return;
    arrived_ = true;
    // Once dropped, a stream kept ready gathers nothing more; arrived_ is set above all the same.
    if (KeptReadyLocked() && notTransportStream_) return;
    if (!drained_) held_ += bytes;
    // With DrainPast(1000), 900 bytes held and 200 arriving make 1100, so all of them are let go
    // and the reader with them; the tap still gets the 200 below.
    if (drainPast_ >= 0 && held_.size() > drainPast_) {
      DrainLocked();
      drained = drainedTold_;
    }
    if (trim_) TrimForReady();
    if (keepLastSegment_ && held_.size() > kMaxReadyBytes) Drop();
    change = change_;
    tap = tap_;
  }
  changed_.notify_all();
  if (tap) tap(bytes);
  if (drained) drained();
  if (change) change();
}

// Needs the lock held and trim_ set. The size is checked after trimming, so a stream fails only
// when its trimmed part exceeds the bound.
void FeedBuffer::TrimForReady() {
  const bool kept = trim_->Trim(held_);
  if (!kept || held_.size() > kMaxReadyBytes) Drop();
}

// The flag is never cleared again. The trim restarts because the bytes it had looked at are gone.
void FeedBuffer::Drop() {
  notTransportStream_ = true;
  held_.clear();
  if (trim_) trim_->Restart();
}

void FeedBuffer::Ended(End end, FeedOutcome outcome) {
  std::function<void()> change;
  {
    const std::lock_guard lock(mutex_);
    // The first end stands: a later one changes neither end_ nor outcome_ and calls nobody.
    if (end_ != End::None) return;
    outcome_ = outcome;
    // A stream that broke off after its first bytes was not refused.
    end_ = arrived_ && end == End::Refused ? End::Finished : end;
    change = change_;
  }
  changed_.notify_all();
  if (change) change();
}

void FeedBuffer::Refuse(FeedOutcome outcome) {
  std::function<void()> change;
  {
    const std::lock_guard lock(mutex_);
    if (end_ != End::None) return;
    // Unlike Ended, this stays Refused even when bytes have arrived, so Read gives what is held
    // and then -1 instead of 0.
    end_ = End::Refused;
    outcome_ = outcome;
    change = change_;
  }
  changed_.notify_all();
  if (change) change();
}

void FeedBuffer::Unfit() {
  {
    const std::lock_guard lock(mutex_);
    if (end_ != End::None) return;
    Drop();
  }
  // Ended takes the lock itself, so it must be released before this call.
  Ended(End::Finished);
}

void FeedBuffer::SegmentStarts() {
  const std::lock_guard lock(mutex_);
  if (keepLastSegment_) held_.clear();
}

void FeedBuffer::OnChange(std::function<void()> change) {
  const std::lock_guard lock(mutex_);
  change_ = std::move(change);
}

// The first call to the tap runs with the lock held, and the mutex is not recursive: the tap must
// not call the buffer from it.
void FeedBuffer::Tap(std::function<void(const QByteArray&)> tap) {
  const std::lock_guard lock(mutex_);
  tap_ = std::move(tap);
  // Under the lock, so that nothing comes between what is held and what comes next.
  if (tap_ && !held_.isEmpty()) tap_(held_);
}

// Only a buffer with a waiting reader can be full; kept ready or drained, or with a DrainPast
// limit set, it bounds itself and the network is never held back.
bool FeedBuffer::HasRoom() const {
  const std::lock_guard lock(mutex_);
  return KeptReadyLocked() || drained_ || drainPast_ >= 0 || held_.size() < kMaxAheadBytes;
}

void FeedBuffer::Drain() {
  std::function<void()> roomMade;
  {
    const std::lock_guard lock(mutex_);
    roomMade = DrainLocked();
  }
  changed_.notify_all();
  if (roomMade) roomMade();
}

std::function<void()> FeedBuffer::DrainLocked() {
  // Asked before held_ is emptied, since afterwards nobody could tell that the transfer was
  // waiting.
  const bool wasFull = held_.size() >= kMaxAheadBytes;
  drained_ = true;
  held_.clear();
  // Forgetting the callback is what keeps the connection open when the reader closes later.
  readerGone_ = {};
  return wasFull ? roomMade_ : nullptr;
}

void FeedBuffer::DrainPast(qsizetype held) {
  const std::lock_guard lock(mutex_);
  drainPast_ = held;
}

void FeedBuffer::OnDrained(std::function<void()> drained) {
  const std::lock_guard lock(mutex_);
  drainedTold_ = std::move(drained);
}

bool FeedBuffer::Drained() const {
  const std::lock_guard lock(mutex_);
  return drained_;
}

void FeedBuffer::OnRoomMade(std::function<void()> roomMade) {
  const std::lock_guard lock(mutex_);
  roomMade_ = std::move(roomMade);
}

// Held bytes come before the end: with 10 bytes held and the stream refused, reads of 4 return 4,
// 4, 2 and then -1. A cancel comes before both and gives -1 even while bytes are held.
std::int64_t FeedBuffer::Read(char* into, std::uint64_t size) {
  std::function<void()> roomMade;
  qsizetype copied = 0;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || !held_.isEmpty() || end_ != End::None; });
    if (cancelled_) return -1;
    if (held_.isEmpty()) return end_ == End::Refused ? -1 : 0;
    // The size is limited before the cast, so a huge unsigned value cannot turn negative.
    copied =
        std::min(held_.size(), static_cast<qsizetype>(std::min<std::uint64_t>(size, INT32_MAX)));
    std::memcpy(into, held_.constData(), static_cast<std::size_t>(copied));
    const bool wasFull = held_.size() >= kMaxAheadBytes;
    held_.remove(0, copied);
    // Called only by the read that crosses the bound: 100 bytes over it, a read of 60 leaves the
    // buffer full, and the next 60 make room.
    if (wasFull && held_.size() < kMaxAheadBytes) roomMade = roomMade_;
  }
  if (roomMade) roomMade();
  return copied;
}

void FeedBuffer::Cancel() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

void FeedBuffer::ReaderGone() {
  std::function<void()> readerGone;
  {
    const std::lock_guard lock(mutex_);
    // Taken out as it is called, so a second close does not call it again.
    readerGone = std::exchange(readerGone_, {});
  }
  if (readerGone) readerGone();
}

void FeedBuffer::OnReaderGone(std::function<void()> readerGone) {
  const std::lock_guard lock(mutex_);
  readerGone_ = std::move(readerGone);
}

void FeedBuffer::KeepTrimmed(std::shared_ptr<ReadyTrim> trim) {
  const std::lock_guard lock(mutex_);
  trim_ = std::move(trim);
  // Trims what is already held at once, without waiting for the next arrival.
  if (trim_) TrimForReady();
}

void FeedBuffer::KeepLastSegment(bool keep) {
  const std::lock_guard lock(mutex_);
  keepLastSegment_ = keep;
}

bool FeedBuffer::Arrived() const {
  const std::lock_guard lock(mutex_);
  return arrived_;
}

bool FeedBuffer::KeptReady() const {
  const std::lock_guard lock(mutex_);
  return KeptReadyLocked();
}

FeedBuffer::End FeedBuffer::Ending() const {
  const std::lock_guard lock(mutex_);
  return end_;
}

FeedOutcome FeedBuffer::Outcomes() const {
  const std::lock_guard lock(mutex_);
  return outcome_;
}

FeedBuffer::Response FeedBuffer::Responses() const {
  const std::lock_guard lock(mutex_);
  return response_;
}

QByteArray FeedBuffer::Head(qsizetype length) const {
  const std::lock_guard lock(mutex_);
  return held_.first(std::min(length, held_.size()));
}

qsizetype FeedBuffer::Held() const {
  const std::lock_guard lock(mutex_);
  return held_.size();
}

bool FeedBuffer::NotTransportStream() const {
  const std::lock_guard lock(mutex_);
  return notTransportStream_;
}

QByteArray FeedBuffer::TakeAll() {
  const std::lock_guard lock(mutex_);
  // The trim must forget its place, as the bytes it refers to leave the buffer.
  if (trim_) trim_->Restart();
  return std::exchange(held_, {});
}
