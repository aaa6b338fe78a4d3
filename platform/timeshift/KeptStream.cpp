#include "platform/timeshift/KeptStream.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/timeshift/RingFile.h"

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;
constexpr double kClockRestart = 10;

// The ring's size: what is kept past memory, in whole packets; 0 when nothing is.
qint64 RingCapacity(const KeptBounds& bounds) {
  if (bounds.folder.isEmpty()) return 0;
  const qint64 bytes = std::max<qint64>(0, bounds.totalBytes - bounds.memoryBytes);
  return bytes - bytes % kPacket;
}

}  // namespace

KeptStream::KeptStream(KeptBounds bounds)
    : bounds_(std::move(bounds)), disk_(RingCapacity(bounds_) > 0 ? Disk::Keeping : Disk::Unused) {
  if (disk_ == Disk::Keeping) spiller_ = std::thread([this] { Spill(); });
}

KeptStream::~KeptStream() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  spillable_.notify_all();
  if (spiller_.joinable()) spiller_.join();
}

void KeptStream::Append(const QByteArray& bytes) {
  {
    const std::lock_guard lock(mutex_);
    std::optional<KeyFrameFinder::KeyFrame> keyFrame;
    // Only whole packets looked at are kept; the rest waits for the bytes that complete it.
    const QByteArray packets = finder_.Look(bytes, keyFrame);
    Keep(packets, keyFrame);
  }
  grown_.notify_all();
}

KeptStream::Disk KeptStream::OnDisk() const {
  const std::lock_guard lock(mutex_);
  return disk_;
}

qint64 KeptStream::InMemory() const {
  const std::lock_guard lock(mutex_);
  return end_ - memoryFirst_;
}

void KeptStream::Keep(const QByteArray& packets,
                      const std::optional<KeyFrameFinder::KeyFrame>& keyFrame) {
  if (keyFrame && keyFrame->seconds)
    keyFrames_.push_back({keyFrame->offset, *keyFrame->seconds, keyFrame->tables, bounds_.now()});
  if (packets.isEmpty()) return;
  NotePictures(packets);
  pieces_.push_back({end_, packets});
  end_ += packets.size();
  // The writer may lag behind a little; a disk slower than the stream cannot keep it.
  if (disk_ == Disk::Keeping && end_ - memoryFirst_ > bounds_.memoryBytes * 5 / 4) StopDisk();
  if (disk_ != Disk::Keeping) {
    while (end_ - memoryFirst_ > bounds_.memoryBytes) DropOldestInMemory();
  }
  DropTooOld();
  DropKeyFramesNotKept();
  if (OverMemory()) spillable_.notify_one();
}

void KeptStream::NotePictures(const QByteArray& packets) {
  for (qsizetype at = 0; at + kPacket <= packets.size(); at += kPacket) {
    const std::optional<double> seconds = PictureSeconds(packets.constData() + at);
    // Reordered pictures come a frame or two before those they follow; a time far below the
    // newest is the clock starting again (its wrap, or a stream spliced in).
    if (seconds && (!newestPicture_ || *seconds > *newestPicture_ ||
                    *seconds < *newestPicture_ - kClockRestart))
      newestPicture_ = seconds;
  }
}

std::optional<double> KeptStream::NewestSeconds() const {
  const std::lock_guard lock(mutex_);
  return newestPicture_;
}

std::optional<double> KeptStream::OldestSeconds() const {
  const std::lock_guard lock(mutex_);
  for (const KeyFrame& each : keyFrames_) {
    if (Held(each.offset)) return each.seconds;
  }
  return std::nullopt;
}

bool KeptStream::Holds(qint64 offset) const {
  const std::lock_guard lock(mutex_);
  return offset >= end_ || Held(offset);
}

void KeptStream::Wake() const {
  // Under the lock, so that a reader between its look at `stop` and its wait is not missed.
  const std::lock_guard lock(mutex_);
  grown_.notify_all();
}

void KeptStream::DropOldestInMemory() {
  pieces_.pop_front();
  memoryFirst_ = pieces_.empty() ? end_ : pieces_.front().start;
}

void KeptStream::DropTooOld() {
  const KeptBounds::Clock::time_point since = bounds_.now() - bounds_.age;
  const auto younger = std::find_if(keyFrames_.begin(), keyFrames_.end(),
                                    [since](const KeyFrame& each) { return each.came >= since; });
  // Without a younger key frame, the newest picture began before the bound and still plays.
  if (younger == keyFrames_.end() || younger == keyFrames_.begin()) return;
  const qint64 cut = younger->offset;
  keyFrames_.erase(keyFrames_.begin(), younger);
  ringFirst_ = std::clamp(cut, ringFirst_, ringEnd_);
  while (!pieces_.empty() && pieces_.front().start + pieces_.front().bytes.size() <= cut)
    DropOldestInMemory();
}

void KeptStream::DropKeyFramesNotKept() {
  while (!keyFrames_.empty() && keyFrames_.front().offset < Oldest()) keyFrames_.pop_front();
}

qint64 KeptStream::Oldest() const { return ringFirst_ < ringEnd_ ? ringFirst_ : memoryFirst_; }

qint64 KeptStream::KeptFrom(qint64 offset) const {
  if (ringFirst_ < ringEnd_ && offset < ringEnd_) return std::max(offset, ringFirst_);
  return std::max(offset, memoryFirst_);
}

bool KeptStream::InRing(qint64 offset) const { return ringFirst_ <= offset && offset < ringEnd_; }

bool KeptStream::Held(qint64 offset) const {
  return InRing(offset) || (memoryFirst_ <= offset && offset < end_);
}

bool KeptStream::OverMemory() const {
  return disk_ == Disk::Keeping && end_ - memoryFirst_ > bounds_.memoryBytes;
}

void KeptStream::Spill() {
  std::unique_lock lock(mutex_);
  for (;;) {
    spillable_.wait(lock, [this] { return stopping_ || OverMemory(); });
    if (stopping_) return;
    if (!ring_) {
      lock.unlock();
      std::unique_ptr<RingFile> made = RingFile::Make(bounds_.folder, RingCapacity(bounds_));
      lock.lock();
      ring_ = std::move(made);
      if (!ring_) StopDisk();
      // Meanwhile the memory may have been let go.
      continue;
    }
    const Piece piece = pieces_.front();
    const qint64 pieceEnd = piece.start + piece.bytes.size();
    // A piece larger than the ring goes in with its newest bytes.
    const QByteArray written = piece.bytes.last(std::min(piece.bytes.size(), ring_->Capacity()));
    const qint64 from = pieceEnd - written.size();
    // The ring holds one run of the stream: after bytes lost, it begins again.
    if (from != ringEnd_) ringFirst_ = ringEnd_ = from;
    // Bytes about to be overwritten are let go first, so that no reader takes them.
    ringFirst_ = std::max(ringFirst_, pieceEnd - ring_->Capacity());
    lock.unlock();
    const bool done = ring_->Write(from, written);
    lock.lock();
    if (!done) {
      StopDisk();
      continue;
    }
    ringEnd_ = pieceEnd;
    if (!pieces_.empty() && pieces_.front().start == piece.start) DropOldestInMemory();
    DropKeyFramesNotKept();
  }
}

void KeptStream::StopDisk() {
  disk_ = Disk::Stopped;
  while (end_ - memoryFirst_ > bounds_.memoryBytes) DropOldestInMemory();
  DropKeyFramesNotKept();
}

std::optional<KeptStream::Start> KeptStream::KeyFrameAt(double seconds) const {
  const std::lock_guard lock(mutex_);
  // The last one kept presented at `seconds` or before, else the first one kept.
  const KeyFrame* found = nullptr;
  for (const KeyFrame& each : keyFrames_) {
    if (!Held(each.offset)) continue;
    if (found && each.seconds > seconds) break;
    found = &each;
  }
  if (!found) return std::nullopt;
  return Start{found->tables, found->offset, found->seconds};
}

QByteArray KeptStream::Read(qint64& offset, qint64 maximum, int milliseconds,
                            const std::function<bool()>& stop) const {
  std::unique_lock lock(mutex_);
  grown_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                  [&] { return end_ > offset || (stop && stop()); });
  for (;;) {
    offset = KeptFrom(offset);
    if (!InRing(offset)) return ReadMemory(offset, maximum);
    const RingFile* ring = ring_.get();
    QByteArray bytes(std::min(maximum, ringEnd_ - offset), Qt::Uninitialized);
    // The disk is read without holding the network thread up.
    lock.unlock();
    const bool read = ring->Read(offset, bytes.data(), bytes.size());
    lock.lock();
    // The ring's writer lets bytes go before it overwrites them: still kept, they are whole.
    if (read && offset >= ringFirst_) {
      offset += bytes.size();
      return bytes;
    }
    if (!read) offset = memoryFirst_;
  }
}

QByteArray KeptStream::ReadMemory(qint64& offset, qint64 maximum) const {
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                [](qint64 at, const Piece& each) { return at < each.start; });
  if (piece != pieces_.begin()) --piece;
  QByteArray bytes;
  for (; piece != pieces_.end() && bytes.size() < maximum; ++piece) {
    const qint64 from = offset - piece->start;
    if (from >= piece->bytes.size()) continue;
    const qint64 taken = std::min<qint64>(piece->bytes.size() - from, maximum - bytes.size());
    bytes += piece->bytes.sliced(from, taken);
    offset += taken;
  }
  return bytes;
}
