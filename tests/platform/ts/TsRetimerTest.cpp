#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "platform/ts/TsRetimer.h"

namespace {

constexpr qsizetype kPacket = 188;
constexpr std::int64_t kWrap = std::int64_t{1} << 33;
constexpr std::int64_t kFrame = 3600;  // a frame at 25 frames/s in 90 kHz ticks

void PutStamp(char* at, int prefix, std::int64_t stamp) {
  at[0] = static_cast<char>((prefix << 4) | ((stamp >> 29) & 0x0E) | 1);
  at[1] = static_cast<char>((stamp >> 22) & 0xFF);
  at[2] = static_cast<char>(((stamp >> 14) & 0xFE) | 1);
  at[3] = static_cast<char>((stamp >> 7) & 0xFF);
  at[4] = static_cast<char>(((stamp << 1) & 0xFE) | 1);
}

std::int64_t StampAt(const char* at) {
  const auto byte = [at](int i) { return std::int64_t{static_cast<std::uint8_t>(at[i])}; };
  return ((byte(0) & 0x0E) << 29) | (byte(1) << 22) | ((byte(2) & 0xFE) << 14) | (byte(3) << 7) |
         (byte(4) >> 1);
}

std::int64_t ClockAt(const char* at) {
  const auto byte = [at](int i) { return std::int64_t{static_cast<std::uint8_t>(at[i])}; };
  return (byte(0) << 25) | (byte(1) << 17) | (byte(2) << 9) | (byte(3) << 1) | (byte(4) >> 7);
}

// One packet that starts a PES: a clock reference when `clock` is given, a DTS when
// `decoding` is. Laid out as a muxer writes it: an adaptation field of 7 bytes, then the PES.
QByteArray Packet(std::int64_t presentation, std::optional<std::int64_t> decoding = {},
                  std::optional<std::int64_t> clock = {}) {
  QByteArray packet(kPacket, '\xFF');
  packet[0] = 0x47;
  packet[1] = 0x41;  // payload unit start, PID 0x100
  packet[2] = 0x00;
  packet[3] = 0x30;  // adaptation field and payload
  packet[4] = 7;
  packet[5] = clock ? 0x10 : 0x00;
  if (clock) {
    packet[6] = static_cast<char>((*clock >> 25) & 0xFF);
    packet[7] = static_cast<char>((*clock >> 17) & 0xFF);
    packet[8] = static_cast<char>((*clock >> 9) & 0xFF);
    packet[9] = static_cast<char>((*clock >> 1) & 0xFF);
    packet[10] = static_cast<char>(((*clock & 1) << 7) | 0x7E);
    packet[11] = 0;
  }
  char* pes = packet.data() + 12;
  pes[0] = 0;
  pes[1] = 0;
  pes[2] = 1;
  pes[3] = static_cast<char>(0xE0);  // video
  pes[4] = 0;
  pes[5] = 0;
  pes[6] = static_cast<char>(0x80);
  pes[7] = static_cast<char>(decoding ? 0xC0 : 0x80);
  pes[8] = decoding ? 10 : 5;
  PutStamp(pes + 9, decoding ? 3 : 2, presentation);
  if (decoding) PutStamp(pes + 14, 1, *decoding);
  return packet;
}

std::int64_t PresentationOf(const QByteArray& packet) { return StampAt(packet.data() + 21); }
std::int64_t DecodingOf(const QByteArray& packet) { return StampAt(packet.data() + 26); }
std::int64_t ClockOf(const QByteArray& packet) { return ClockAt(packet.data() + 6); }

// A segment through the retimer, in pieces that split its packets.
QByteArray Through(TsRetimer& retimer, const QByteArray& segment) {
  QByteArray out;
  for (qsizetype at = 0; at < segment.size(); at += 100) out += retimer.Pass(segment.mid(at, 100));
  return out + retimer.Flush();
}

TEST(TsRetimerTest, AStreamWithoutDiscontinuityPassesAsItCame) {
  TsRetimer retimer;
  const QByteArray first = Packet(90000, 86400, 80000) + Packet(93600);
  const QByteArray second = Packet(97200, 93600, 87000) + QByteArray("tail");
  EXPECT_EQ(Through(retimer, first), first);
  EXPECT_EQ(Through(retimer, second), second);
}

// A splice whose clock starts again lower, or far higher, and one past the clock's wrap.
struct SpliceCase {
  const char* label;
  std::int64_t before;  // the last picture's presentation time before the splice
  std::int64_t after;   // the first one's of the part after it
};

class TsRetimerSpliceTest : public testing::TestWithParam<SpliceCase> {};

TEST_P(TsRetimerSpliceTest, ThePartAfterADiscontinuityGoesOnFromThePartBefore) {
  const auto [label, before, after] = GetParam();
  TsRetimer retimer;
  Through(retimer, Packet(before - kFrame) + Packet(before));
  retimer.Discontinuity();
  const QByteArray out = Through(
      retimer, Packet(after, after - 2 * kFrame, after - 3 * kFrame) + Packet(after + kFrame));
  ASSERT_EQ(out.size(), 2 * kPacket);
  const std::int64_t expected = (before + kFrame) % kWrap;
  EXPECT_EQ(PresentationOf(out.first(kPacket)), expected);
  // What the part's own stamps say of each other stays as it was.
  EXPECT_EQ(DecodingOf(out.first(kPacket)), (expected - 2 * kFrame + kWrap) % kWrap);
  EXPECT_EQ(ClockOf(out.first(kPacket)), (expected - 3 * kFrame + kWrap) % kWrap);
  EXPECT_EQ(PresentationOf(out.sliced(kPacket)), (expected + kFrame) % kWrap);

  // The next part goes on from the shifted one.
  retimer.Discontinuity();
  const QByteArray next = Through(retimer, Packet(5 * kFrame));
  EXPECT_EQ(PresentationOf(next), (expected + 2 * kFrame) % kWrap);
}

INSTANTIATE_TEST_SUITE_P(Splices, TsRetimerSpliceTest,
                         testing::Values(SpliceCase{"starts_again_lower", 900000, 126000},
                                         SpliceCase{"jumps_far_ahead", 126000, 90000000},
                                         SpliceCase{"across_the_wrap", kWrap - kFrame / 2, 126000}),
                         [](const testing::TestParamInfo<SpliceCase>& info) {
                           return info.param.label;
                         });

QByteArray NullPacket() {
  QByteArray packet(kPacket, '\xFF');
  packet[0] = 0x47;
  packet[1] = 0x1F;  // PID 0x1FFF
  packet[3] = 0x10;  // payload only
  return packet;
}

TEST(TsRetimerTest, APartWithoutTimeStampsIsHeldWithinTheBoundAndTheNextPartStillGoesOn) {
  TsRetimer retimer;
  Through(retimer, Packet(900000));
  retimer.Discontinuity();
  const QByteArray nulls = NullPacket().repeated(3 * TsRetimer::kMaxHeldBytes / kPacket);
  qsizetype in = 0;
  qsizetype out = 0;
  for (qsizetype at = 0; at < nulls.size(); at += 1000) {
    const QByteArray piece = nulls.mid(at, 1000);
    in += piece.size();
    const QByteArray passed = retimer.Pass(piece);
    ASSERT_EQ(passed.size() % kPacket, 0);
    out += passed.size();
    ASSERT_LE(in - out, TsRetimer::kMaxHeldBytes);
  }
  EXPECT_EQ(out + retimer.Flush().size(), nulls.size());
  // The segment after it starts the part that the discontinuity announced.
  EXPECT_EQ(PresentationOf(Through(retimer, Packet(126000))), 900000 + kFrame);
}

TEST(TsRetimerTest, BytesThatAreNoTransportStreamPassAsTheyCame) {
  TsRetimer retimer;
  Through(retimer, Packet(900000));
  retimer.Discontinuity();
  const QByteArray garbage(3 * kPacket + 5, 'x');
  EXPECT_EQ(Through(retimer, garbage), garbage);
}

}  // namespace
