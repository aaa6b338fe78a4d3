#pragma once

// Keeps the clock of a transport stream made of segments running on across a discontinuity
// (an advert spliced in, an encoder started again): the time stamps of the part after it are
// shifted to go on from where the part before ended, so the engine plays on as at any segment
// boundary instead of starting its playback again. Bytes pass whole packets at a time; what is
// no transport stream passes as it is.

#include <QByteArray>
#include <cstdint>
#include <optional>

class TsRetimer {
 public:
  // The bytes that come next start a part whose time stamps bear no relation to those before.
  void Discontinuity();
  // The next bytes of a segment; returns those that go on now.
  QByteArray Pass(const QByteArray& bytes);
  // The segment has ended: returns what was held of it.
  QByteArray Flush();

 private:
  // The first presentation time among the whole packets held; nullopt when none has come.
  std::optional<std::int64_t> FirstPresentation() const;
  // Shifts the whole packets held and returns them, keeping a packet not yet whole.
  QByteArray ShiftWholePackets();
  void ShiftPacket(char* packet);
  std::int64_t Shifted(std::int64_t stamp);

  QByteArray held_;
  bool partStarts_ = false;  // the first presentation time of a new part is still to come
  std::int64_t offset_ = 0;  // in 90 kHz ticks, modulo 2^33
  // The latest presentation time passed on of the segment coming, and of the one before.
  std::optional<std::int64_t> segmentLatest_;
  std::optional<std::int64_t> latest_;
};
