#include "platform/ts/TsRetimer.h"

#include <array>
#include <utility>

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;
constexpr char kSync = TsStartPoint::kSync;
constexpr std::int64_t kWrap = std::int64_t{1} << 33;
// The new part's first picture follows the old part's last one by a frame at 25 frames/s.
constexpr std::int64_t kFrameTicks = 3600;

std::uint8_t Byte(const char* at, int index) { return static_cast<std::uint8_t>(at[index]); }

// A 33-bit PTS or DTS field of a PES header, with its prefix and marker bits.
std::int64_t ReadStamp(const char* at) {
  return (std::int64_t{Byte(at, 0) & 0x0EU} << 29) | (std::int64_t{Byte(at, 1)} << 22) |
         (std::int64_t{Byte(at, 2) & 0xFEU} << 14) | (std::int64_t{Byte(at, 3)} << 7) |
         (std::int64_t{Byte(at, 4)} >> 1);
}

void WriteStamp(char* at, std::int64_t stamp) {
  at[0] = static_cast<char>((Byte(at, 0) & 0xF1U) | ((stamp >> 29) & 0x0E));
  at[1] = static_cast<char>((stamp >> 22) & 0xFF);
  at[2] = static_cast<char>(((stamp >> 14) & 0xFE) | (Byte(at, 2) & 0x01U));
  at[3] = static_cast<char>((stamp >> 7) & 0xFF);
  at[4] = static_cast<char>(((stamp << 1) & 0xFE) | (Byte(at, 4) & 0x01U));
}

// The 33-bit base of a program clock reference; its extension stays as it is.
std::int64_t ReadClock(const char* at) {
  return (std::int64_t{Byte(at, 0)} << 25) | (std::int64_t{Byte(at, 1)} << 17) |
         (std::int64_t{Byte(at, 2)} << 9) | (std::int64_t{Byte(at, 3)} << 1) |
         (std::int64_t{Byte(at, 4)} >> 7);
}

void WriteClock(char* at, std::int64_t base) {
  at[0] = static_cast<char>((base >> 25) & 0xFF);
  at[1] = static_cast<char>((base >> 17) & 0xFF);
  at[2] = static_cast<char>((base >> 9) & 0xFF);
  at[3] = static_cast<char>((base >> 1) & 0xFF);
  at[4] = static_cast<char>(((base & 1) << 7) | (Byte(at, 4) & 0x7FU));
}

// How far `later` is past `earlier` on the 33-bit clock, negative when it is before.
std::int64_t Past(std::int64_t later, std::int64_t earlier) {
  const std::int64_t difference = ((later - earlier) % kWrap + kWrap) % kWrap;
  return difference >= kWrap / 2 ? difference - kWrap : difference;
}

// Where the time stamps of a packet are: the clock reference in its adaptation field, the PTS
// and DTS of a PES header that starts in it. Null where it has none.
struct Stamps {
  char* clock = nullptr;
  char* presentation = nullptr;
  char* decoding = nullptr;
};

Stamps StampsOf(char* packet) {
  Stamps stamps;
  const std::uint8_t control = Byte(packet, 3) >> 4 & 0x3U;
  qsizetype payload = 4;
  if ((control & 0x2U) != 0) {
    const std::uint8_t length = Byte(packet, 4);
    if (length >= 7 && (Byte(packet, 5) & 0x10U) != 0) stamps.clock = packet + 6;
    payload = 5 + length;
  }
  const bool startsPes = (Byte(packet, 1) & 0x40U) != 0 && (control & 0x1U) != 0;
  // The PES header up to its PTS, which starts at its ninth byte.
  if (!startsPes || payload + 14 > kPacket) return stamps;
  char* pes = packet + payload;
  if (Byte(pes, 0) != 0 || Byte(pes, 1) != 0 || Byte(pes, 2) != 1) return stamps;
  // Stream kinds without the optional header: maps, padding, private 2, ECM, EMM, directory,
  // DSM-CC, H.222.1 type E.
  static constexpr std::array<std::uint8_t, 8> kBare{0xBC, 0xBE, 0xBF, 0xF0,
                                                     0xF1, 0xFF, 0xF2, 0xF8};
  for (const std::uint8_t id : kBare) {
    if (Byte(pes, 3) == id) return stamps;
  }
  const std::uint8_t flags = Byte(pes, 7) >> 6;
  if ((flags & 0x2U) != 0) stamps.presentation = pes + 9;
  if (flags == 0x3U && payload + 19 <= kPacket) stamps.decoding = pes + 14;
  return stamps;
}

}  // namespace

void TsRetimer::Discontinuity() { partStarts_ = true; }

QByteArray TsRetimer::Pass(const QByteArray& bytes) {
  held_ += bytes;
  if (partStarts_ && WaitsForPartStart()) return {};
  return ShiftWholePackets();
}

QByteArray TsRetimer::Flush() {
  // A part whose first segment held no time stamp still starts with the next one's first.
  if (partStarts_) WaitsForPartStart();
  QByteArray shifted = ShiftWholePackets();
  shifted += held_;
  held_.clear();
  if (segmentLatest_) latest_ = std::exchange(segmentLatest_, std::nullopt);
  return shifted;
}

bool TsRetimer::WaitsForPartStart() {
  const qsizetype whole = held_.size() / kPacket * kPacket;
  char* bytes = held_.data();
  for (; scanned_ < whole; scanned_ += kPacket) {
    // Bytes out of step are no packets to shift: nothing is to wait for.
    if (bytes[scanned_] != kSync) return false;
    const Stamps stamps = StampsOf(bytes + scanned_);
    if (stamps.presentation != nullptr) {
      StartPart(ReadStamp(stamps.presentation));
      return false;
    }
  }
  return held_.size() <= kMaxHeldBytes;
}

void TsRetimer::StartPart(std::int64_t firstPresentation) {
  partStarts_ = false;
  if (latest_) offset_ = ((*latest_ + kFrameTicks - firstPresentation) % kWrap + kWrap) % kWrap;
}

QByteArray TsRetimer::ShiftWholePackets() {
  const qsizetype whole = held_.size() / kPacket * kPacket;
  QByteArray packets = held_.first(whole);
  held_.remove(0, whole);
  scanned_ = 0;
  for (qsizetype at = 0; at < packets.size(); at += kPacket) {
    // Bytes out of step are no packets to touch: they go on as they came.
    if (packets[at] != kSync) break;
    ShiftPacket(packets.data() + at);
  }
  return packets;
}

void TsRetimer::ShiftPacket(char* packet) {
  const Stamps stamps = StampsOf(packet);
  if (stamps.clock != nullptr && offset_ != 0)
    WriteClock(stamps.clock, Shifted(ReadClock(stamps.clock)));
  if (stamps.decoding != nullptr && offset_ != 0)
    WriteStamp(stamps.decoding, Shifted(ReadStamp(stamps.decoding)));
  if (stamps.presentation != nullptr) {
    const std::int64_t presentation = Shifted(ReadStamp(stamps.presentation));
    if (offset_ != 0) WriteStamp(stamps.presentation, presentation);
    if (!segmentLatest_ || Past(presentation, *segmentLatest_) > 0) segmentLatest_ = presentation;
  }
}

std::int64_t TsRetimer::Shifted(std::int64_t stamp) { return (stamp + offset_) % kWrap; }
