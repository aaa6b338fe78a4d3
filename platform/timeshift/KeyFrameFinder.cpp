/*
 * Finds key frames in a growing buffer and translates buffer positions into stream offsets. Look
 * appends the new bytes, lets the start point scan them and hands back what was scanned. GoOnFrom
 * then trims the buffer to the tables and the latest key frame, while StartAgain drops the scanned
 * bytes when none turns up for too long.
 */
#include "platform/timeshift/KeyFrameFinder.h"

#include <cstdint>

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;
constexpr double kClockRate = 90000.0;

// Unsigned, so that bytes from 0x80 on do not turn negative where char is signed.
std::uint8_t Byte(const char* at, int index) { return static_cast<std::uint8_t>(at[index]); }

// The presentation time of the PES header that starts in `packet`, in seconds; nullopt when
// it has none.
std::optional<double> PresentationSeconds(const char* packet) {
  int payload = 4;
  if ((Byte(packet, 3) & 0x20U) != 0) payload = 5 + Byte(packet, 4);
  // The time stamp takes bytes 9 to 13 of the PES header, so 14 must lie within the packet.
  if (payload + 14 > kPacket) return std::nullopt;
  const char* pes = packet + payload;
  if (Byte(pes, 0) != 0 || Byte(pes, 1) != 0 || Byte(pes, 2) != 1) return std::nullopt;
  if ((Byte(pes, 7) & 0x80U) == 0) return std::nullopt;
  const char* stamp = pes + 9;
  // The 33 bits come in runs of 3, 15 and 15, each followed by a marker bit that is masked or
  // shifted out. Bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000 ticks, one second.
  const std::int64_t ticks =
      (std::int64_t{Byte(stamp, 0) & 0x0EU} << 29) | (std::int64_t{Byte(stamp, 1)} << 22) |
      (std::int64_t{Byte(stamp, 2) & 0xFEU} << 14) | (std::int64_t{Byte(stamp, 3)} << 7) |
      (std::int64_t{Byte(stamp, 4)} >> 1);
  return static_cast<double>(ticks) / kClockRate;
}

}  // namespace

std::optional<double> PictureSeconds(const char* packet) {
  // A PES header starts in a packet with its unit-start flag, carrying the video stream ids.
  if (Byte(packet, 0) != 0x47 || (Byte(packet, 1) & 0x40U) == 0 || (Byte(packet, 3) & 0x10U) == 0)
    return std::nullopt;
  const int payload = (Byte(packet, 3) & 0x20U) != 0 ? 5 + Byte(packet, 4) : 4;
  if (payload + 4 > kPacket || (Byte(packet, payload + 3) & 0xF0U) != 0xE0) return std::nullopt;
  return PresentationSeconds(packet);
}

QByteArray KeyFrameFinder::Look(const QByteArray& bytes, std::optional<KeyFrame>& found) {
  bytes_ += bytes;
  const std::optional<qsizetype> keyFrame = startPoint_.LastKeyFrame(bytes_, scanned_);
  // Taken before GoOnFrom or StartAgain rebuilds the buffer and moves its positions.
  QByteArray lookedAt = bytes_.sliced(handedBack_, scanned_ - handedBack_);
  handedBack_ = scanned_;
  if (keyFrame && *keyFrame >= tablesSize_ && *keyFrame + kPacket <= scanned_) {
    // The tables in front are no part of the stream's count: with 376 bytes of them and `origin_`
    // 18800, position 940 is offset 19364.
    found = KeyFrame{origin_ + *keyFrame - tablesSize_,
                     PresentationSeconds(bytes_.constData() + *keyFrame), startPoint_.Tables()};
    GoOnFrom(*keyFrame);
  } else if (bytes_.size() > kMaxLookedAt) {
    StartAgain();
  }
  return lookedAt;
}

void KeyFrameFinder::GoOnFrom(qsizetype keyFrame) {
  origin_ += keyFrame - tablesSize_;
  const QByteArray tables = startPoint_.Tables();
  bytes_ = tables + bytes_.sliced(keyFrame);
  // Both positions keep pointing at the same stream bytes: with 376 bytes of tables and a key
  // frame at 1880, a `scanned_` of 3760 becomes 2256.
  const qsizetype moved = tables.size() - keyFrame;
  scanned_ += moved;
  handedBack_ += moved;
  tablesSize_ = tables.size();
}

void KeyFrameFinder::StartAgain() {
  // Computed while the old positions still stand; bytes not yet handed back stay and are scanned
  // afresh.
  origin_ += handedBack_ - tablesSize_;
  bytes_ = bytes_.sliced(handedBack_);
  scanned_ = 0;
  handedBack_ = 0;
  tablesSize_ = 0;
  startPoint_ = TsStartPoint();
}
