#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace streaming {

// An MPEG-TS file with the moment each 188-byte packet is due, from the file's own clock
// (its PCRs), so that it can be played out in real time.
class TsTimeline {
 public:
  static constexpr int kPacketSize = 188;

  // Throws std::runtime_error when the file cannot be read or is not a transport stream with
  // a clock.
  explicit TsTimeline(const QString& path);

  int PacketCount() const { return static_cast<int>(due_.size()); }
  const char* Packet(int index) const {
    return bytes_.constData() + static_cast<qsizetype>(index) * kPacketSize;
  }
  // Seconds from the start of the file at which packet `index` is due.
  double Due(int index) const { return due_[index]; }
  // Seconds the whole file lasts, so that a loop's next round is due this much later.
  double Duration() const { return duration_; }
  // The first packet due later than `seconds` into the file (PacketCount() past the end).
  int FirstDueAfter(double seconds) const;

  // A video key frame (in a file without video, a sound frame): the packet that starts it and
  // the last packet of its data.
  struct KeyFrame {
    int first;
    int last;
  };
  // The file's key frames, in order.
  const std::vector<KeyFrame>& KeyFrames() const { return keyFrames_; }
  // The first key frame that starts at or after packet `packet`; null when none does.
  const KeyFrame* FirstKeyFrameFrom(int packet) const;

 private:
  // The frames of the PES streams whose stream id masked with `streamIdMask` is `streamIds`.
  void FindKeyFrames(int streamIdMask, int streamIds);

  QByteArray bytes_;
  std::vector<double> due_;
  std::vector<KeyFrame> keyFrames_;
  double duration_ = 0;
};

}  // namespace streaming
