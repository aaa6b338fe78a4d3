#pragma once

// Where a decoder can join an MPEG-TS stream that arrives in pieces: at the packet that starts
// a video key frame (its random-access indicator, or an H.264 IDR picture in its first
// packet), with the stream's latest program tables put before it so that the demuxer knows
// its streams at once.

#include <QByteArray>
#include <map>
#include <optional>

class TsStartPoint {
 public:
  static constexpr qsizetype kPacketSize = 188;
  // The first byte of every packet.
  static constexpr char kSync = 0x47;

  // Looks at the whole packets of `bytes` from `from` on (an offset of a packet boundary, or
  // of bytes not yet known to be aligned) and returns where the last whole key frame starts:
  // one whose stream has started its next picture since, so that a decoder joining there need
  // not wait for the rest of it. nullopt when no key frame has become whole. `from` is moved
  // past the packets looked at, to a packet boundary. A caller given an offset goes on with
  // Tables() followed by `bytes` from that offset, as the next call's `bytes`.
  std::optional<qsizetype> LastKeyFrame(const QByteArray& bytes, qsizetype& from);

  // The latest program association and program map packets seen, to go before a key frame.
  QByteArray Tables() const;

  // Whether the bytes looked at so far are packets of a transport stream.
  bool Aligned() const { return aligned_; }

 private:
  void TableOrKeyFrame(const char* packet, qsizetype at, std::optional<qsizetype>& keyFrame);

  bool aligned_ = false;
  // The key frame still arriving: where it starts in `bytes`, and its stream's packet id.
  std::optional<qsizetype> arriving_;
  int arrivingPid_ = -1;
  QByteArray association_;
  std::map<int, QByteArray> programMaps_;
};
