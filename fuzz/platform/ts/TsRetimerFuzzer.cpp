// The retimer as the HLS feed drives it: segments in random pieces, each ended by a flush, some
// announced as starting a new part. In half of the runs every 188 bytes of a segment start with
// a sync byte, so that the time stamps can be read back and checked.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Require.h"
#include "platform/ts/TsRetimer.h"

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;
constexpr std::int64_t kWrap = std::int64_t{1} << 33;

std::int64_t Byte(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// How far `later` is past `earlier` on the 33-bit clock, negative when it is before.
std::int64_t Past(std::int64_t later, std::int64_t earlier) {
  const std::int64_t difference = ((later - earlier) % kWrap + kWrap) % kWrap;
  return difference >= kWrap / 2 ? difference - kWrap : difference;
}

// The presentation time of the PES header that starts in the packet at `at`, read as the
// standard lays it out; none for the stream kinds whose header has no optional part.
std::optional<std::int64_t> PresentationAt(const QByteArray& bytes, qsizetype at) {
  const std::int64_t control = Byte(bytes, at + 3) >> 4 & 0x3;
  if ((Byte(bytes, at + 1) & 0x40) == 0 || (control & 0x1) == 0) return std::nullopt;
  const qsizetype pes = at + ((control & 0x2) != 0 ? 5 + Byte(bytes, at + 4) : 4);
  if (pes + 14 > at + kPacket) return std::nullopt;
  if (Byte(bytes, pes) != 0 || Byte(bytes, pes + 1) != 0 || Byte(bytes, pes + 2) != 1)
    return std::nullopt;
  switch (Byte(bytes, pes + 3)) {
    case 0xBC:
    case 0xBE:
    case 0xBF:
    case 0xF0:
    case 0xF1:
    case 0xFF:
    case 0xF2:
    case 0xF8:
      return std::nullopt;
    default:
      break;
  }
  if ((Byte(bytes, pes + 7) & 0x80) == 0) return std::nullopt;
  const qsizetype stamp = pes + 9;
  return ((Byte(bytes, stamp) & 0x0E) << 29) | (Byte(bytes, stamp + 1) << 22) |
         ((Byte(bytes, stamp + 2) & 0xFE) << 14) | (Byte(bytes, stamp + 3) << 7) |
         (Byte(bytes, stamp + 4) >> 1);
}

// What the checks remember between segments.
struct Timeline {
  std::optional<std::int64_t> latest;  // of the last segment that had a presentation time
  bool partStarts = false;             // a discontinuity whose first time is still to come
  std::optional<std::int64_t> shift;   // of the part playing: out minus in, modulo 2^33
};

// Compares a segment's packets as they went in and came out.
void CheckSegment(const QByteArray& in, const QByteArray& out, Timeline& timeline) {
  std::optional<std::int64_t> segmentLatest;
  for (qsizetype at = 0; at + kPacket <= in.size(); at += kPacket) {
    const std::optional<std::int64_t> before = PresentationAt(in, at);
    if (!before) continue;
    const std::optional<std::int64_t> after = PresentationAt(out, at);
    Require(after.has_value(), "a presentation time stays where it was");
    const std::int64_t shift = ((*after - *before) % kWrap + kWrap) % kWrap;
    if (std::exchange(timeline.partStarts, false)) {
      if (timeline.latest)
        Require(Past(*after, *timeline.latest) > 0, "a new part does not step back in time");
    } else if (timeline.shift) {
      Require(shift == *timeline.shift, "a part's time stamps shift all alike");
    }
    timeline.shift = shift;
    if (!segmentLatest || Past(*after, *segmentLatest) > 0) segmentLatest = after;
  }
  if (segmentLatest) timeline.latest = segmentLatest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool packets = input.ConsumeBool();
  TsRetimer retimer;
  Timeline timeline;
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeBool()) {
      retimer.Discontinuity();
      timeline.partStarts = true;
    }
    const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 64 * kPacket);
    const std::string text = input.ConsumeBytesAsString(length);
    QByteArray segment(text.data(), static_cast<qsizetype>(text.size()));
    if (packets) {
      for (qsizetype at = 0; at < segment.size(); at += kPacket) segment[at] = TsStartPoint::kSync;
    }
    QByteArray out;
    for (qsizetype at = 0; at < segment.size();) {
      const auto piece =
          static_cast<qsizetype>(input.ConsumeIntegralInRange<std::size_t>(1, 3 * kPacket));
      const QByteArray passed = retimer.Pass(segment.mid(at, piece));
      at += piece;
      Require(passed.size() % kPacket == 0, "bytes pass whole packets at a time");
      out += passed;
      Require(std::min(at, segment.size()) - out.size() <= TsRetimer::kMaxHeldBytes,
              "what is held stays within its bound");
    }
    out += retimer.Flush();
    Require(out.size() == segment.size(), "a segment comes out whole, nothing added");
    if (packets) CheckSegment(segment, out, timeline);
  }
  return 0;
}
