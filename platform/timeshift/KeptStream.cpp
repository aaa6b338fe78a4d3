#include "platform/timeshift/KeptStream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;
constexpr double kClockRate = 90000.0;

std::uint8_t Byte(const char* at, int index) { return static_cast<std::uint8_t>(at[index]); }

// The presentation time of the PES header that starts in `packet`, in seconds; nullopt when
// it has none.
std::optional<double> PresentationSeconds(const char* packet) {
  int payload = 4;
  if ((Byte(packet, 3) & 0x20U) != 0) payload = 5 + Byte(packet, 4);
  if (payload + 14 > kPacket) return std::nullopt;
  const char* pes = packet + payload;
  if (Byte(pes, 0) != 0 || Byte(pes, 1) != 0 || Byte(pes, 2) != 1) return std::nullopt;
  if ((Byte(pes, 7) & 0x80U) == 0) return std::nullopt;
  const char* stamp = pes + 9;
  const std::int64_t ticks =
      (std::int64_t{Byte(stamp, 0) & 0x0EU} << 29) | (std::int64_t{Byte(stamp, 1)} << 22) |
      (std::int64_t{Byte(stamp, 2) & 0xFEU} << 14) | (std::int64_t{Byte(stamp, 3)} << 7) |
      (std::int64_t{Byte(stamp, 4)} >> 1);
  return static_cast<double>(ticks) / kClockRate;
}

}  // namespace

void KeptStream::Append(const QByteArray& bytes) {
  {
    const std::lock_guard lock(mutex_);
    pending_ += bytes;
    const std::optional<qsizetype> keyFrame = startPoint_.LastKeyFrameStart(pending_, scanned_);
    // Only whole packets looked at are kept; the rest waits for the bytes that complete it.
    Keep(pending_.first(scanned_), keyFrame);
    pending_.remove(0, scanned_);
    scanned_ = 0;
  }
  grown_.notify_all();
}

void KeptStream::Keep(const QByteArray& packets, std::optional<qsizetype> keyFrame) {
  if (packets.isEmpty()) return;
  if (keyFrame && *keyFrame + kPacket <= packets.size()) {
    if (const std::optional<double> seconds = PresentationSeconds(packets.constData() + *keyFrame))
      keyFrames_.push_back({end_ + *keyFrame, *seconds, startPoint_.Tables()});
  }
  pieces_.push_back({end_, packets});
  end_ += packets.size();
  while (end_ - first_ > maxBytes_) DropOldest();
}

void KeptStream::DropOldest() {
  pieces_.pop_front();
  first_ = pieces_.empty() ? end_ : pieces_.front().start;
  while (!keyFrames_.empty() && keyFrames_.front().offset < first_) keyFrames_.pop_front();
}

std::optional<KeptStream::Start> KeptStream::KeyFrameAt(double seconds) const {
  const std::lock_guard lock(mutex_);
  if (keyFrames_.empty()) return std::nullopt;
  // The first one presented after `seconds`, then the one before it.
  const auto after =
      std::find_if(keyFrames_.begin(), keyFrames_.end(),
                   [seconds](const KeyFrame& each) { return each.seconds > seconds; });
  const KeyFrame& found = after == keyFrames_.begin() ? *after : *std::prev(after);
  return Start{found.tables, found.offset};
}

QByteArray KeptStream::Read(qint64& offset, qint64 maximum, int milliseconds) const {
  std::unique_lock lock(mutex_);
  grown_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return end_ > offset; });
  offset = std::max(offset, first_);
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
