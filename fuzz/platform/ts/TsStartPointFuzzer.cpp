// The start point as a ready feed uses it: bytes come in random pieces, and whenever a key frame
// is found what is held is cut back to the stream's tables followed by that key frame.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "Require.h"
#include "platform/ts/TsStartPoint.h"

namespace {

constexpr qsizetype kPacket = TsStartPoint::kPacketSize;

std::uint8_t At(const QByteArray& bytes, qsizetype index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

int PidAt(const QByteArray& bytes, qsizetype packet) {
  return ((At(bytes, packet + 1) & 0x1F) << 8) | At(bytes, packet + 2);
}

void RequireWholePackets(const QByteArray& bytes, qsizetype size) {
  Require(size % kPacket == 0, "the tables are whole packets");
  for (qsizetype at = 0; at < size; at += kPacket)
    Require(bytes[at] == TsStartPoint::kSync,
            "every packet of the tables starts with its sync byte");
}

// A packet that starts a unit of a video stream: its payload opens with a video PES header.
void RequireVideoStart(const QByteArray& bytes, qsizetype packet) {
  Require(packet + kPacket <= bytes.size(), "a key frame's packet is whole");
  Require(bytes[packet] == TsStartPoint::kSync, "a key frame starts at a packet's sync byte");
  Require((At(bytes, packet + 1) & 0x40) != 0, "a key frame's packet starts a unit");
  const std::uint8_t control = At(bytes, packet + 3) >> 4 & 0x3;
  Require((control & 0x1) != 0, "a key frame's packet has a payload");
  const qsizetype payload = (control & 0x2) != 0 ? 5 + At(bytes, packet + 4) : 4;
  Require(payload + 4 <= kPacket, "a key frame's PES header starts within its packet");
  const qsizetype pes = packet + payload;
  Require(At(bytes, pes) == 0 && At(bytes, pes + 1) == 0 && At(bytes, pes + 2) == 1 &&
              (At(bytes, pes + 3) & 0xF0) == 0xE0,
          "a key frame starts a video PES");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TsStartPoint startPoint;
  QByteArray held;
  qsizetype scanned = 0;
  while (input.remaining_bytes() > 0) {
    const auto piece = input.ConsumeIntegralInRange<std::size_t>(1, 4 * kPacket);
    const std::string bytes = input.ConsumeBytesAsString(piece);
    held.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const qsizetype from = scanned;
    const std::optional<qsizetype> keyFrame = startPoint.LastKeyFrame(held, scanned);
    Require(scanned >= from && scanned <= held.size(), "the scan moves on within the bytes");
    if (!keyFrame) continue;
    // A key frame is told once its stream's next picture begins: it may have started in an
    // earlier piece.
    Require(*keyFrame >= 0 && *keyFrame < scanned, "the key frame is among the bytes looked at");
    RequireVideoStart(held, *keyFrame);
    const QByteArray tables = startPoint.Tables();
    RequireWholePackets(tables, tables.size());
    if (!tables.isEmpty()) Require(PidAt(tables, 0) == 0, "the tables open with the association");
    held = tables + held.sliced(*keyFrame);
    scanned += tables.size() - *keyFrame;
    RequireVideoStart(held, tables.size());
  }
  return 0;
}
