#pragma once

// Keeps the clock of a transport stream made of segments running on across a discontinuity
// (an advert spliced in, an encoder started again): the time stamps of the part after it are
// shifted to go on from where the part before ended, so the engine plays on as at any segment
// boundary instead of starting its playback again. Bytes pass whole packets at a time; what is
// no transport stream passes as it is.

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "platform/ts/TsStartPoint.h"

class TsRetimer {
 public:
  // A new part's packets are held until its first presentation time tells its shift, but no
  // more than this: past it, packets without time stamps (a part of null packets) go on as
  // they are while the wait goes on.
  static constexpr qsizetype kMaxHeldBytes = qsizetype{2048} * TsStartPoint::kPacketSize;

  // The bytes that come next start a part whose time stamps bear no relation to those before.
  void Discontinuity();
  // The next bytes of a segment; returns those that go on now.
  QByteArray Pass(const QByteArray& bytes);
  // The segment has ended: returns what was held of it.
  QByteArray Flush();

 private:
  // Looks on through the whole packets held for the new part's first presentation time and
  // starts the part at it; whether the bytes held are still to wait for it.
  bool WaitsForPartStart();
  void StartPart(std::int64_t firstPresentation);
  // Shifts the whole packets held and returns them, keeping a packet not yet whole.
  QByteArray ShiftWholePackets();
  void ShiftPacket(char* packet);
  std::int64_t Shifted(std::int64_t stamp);

  QByteArray held_;
  qsizetype scanned_ = 0;    // of the bytes held, the whole packets looked at for a part's start
  bool partStarts_ = false;  // the first presentation time of a new part is still to come
  std::int64_t offset_ = 0;  // in 90 kHz ticks, modulo 2^33
  // The latest presentation time passed on of the segment coming, and of the one before.
  std::optional<std::int64_t> segmentLatest_;
  std::optional<std::int64_t> latest_;
};
