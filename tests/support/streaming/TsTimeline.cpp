#include "support/streaming/TsTimeline.h"

#include "support/TestFiles.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace streaming {

namespace {

constexpr unsigned char kSyncByte = 0x47;
constexpr double kPcrBaseHz = 90000.0;

// The program clock reference a packet carries, in seconds, if it carries one.
std::optional<double> PcrSeconds(const unsigned char* packet) {
  const bool hasAdaptation = (packet[3] & 0x20) != 0;
  if (!hasAdaptation || packet[4] < 7 || (packet[5] & 0x10) == 0) return std::nullopt;
  const unsigned char* pcr = packet + 6;
  const auto base = (static_cast<unsigned long long>(pcr[0]) << 25) |
                    (static_cast<unsigned long long>(pcr[1]) << 17) |
                    (static_cast<unsigned long long>(pcr[2]) << 9) |
                    (static_cast<unsigned long long>(pcr[3]) << 1) | (pcr[4] >> 7);
  return static_cast<double>(base) / kPcrBaseHz;
}

}  // namespace

TsTimeline::TsTimeline(const QString& path) : bytes_(ReadWholeFile(path)) {
  const int count = static_cast<int>(bytes_.size() / kPacketSize);
  struct Mark {
    int packet;
    double seconds;
  };
  std::vector<Mark> marks;
  for (int i = 0; i < count; ++i) {
    const auto* packet = reinterpret_cast<const unsigned char*>(Packet(i));
    if (packet[0] != kSyncByte)
      throw std::runtime_error("not a transport stream: " + path.toStdString());
    if (const auto pcr = PcrSeconds(packet)) {
      // One clock is enough; PCRs that go back (another program's) are left out.
      if (marks.empty() || *pcr > marks.back().seconds) marks.push_back({i, *pcr});
    }
  }
  if (marks.size() < 2) throw std::runtime_error("no clock in " + path.toStdString());

  const double start = marks.front().seconds;
  const double perPacket =
      (marks.back().seconds - start) / (marks.back().packet - marks.front().packet);
  due_.resize(count);
  size_t next = 0;  // the first mark at or after packet i
  for (int i = 0; i < count; ++i) {
    while (next < marks.size() && marks[next].packet < i) ++next;
    if (next == 0 || next == marks.size()) {
      // Before the first or after the last clock mark: the file's average rate.
      const Mark& edge = next == 0 ? marks.front() : marks.back();
      due_[i] = std::max(0.0, edge.seconds - start + (i - edge.packet) * perPacket);
      continue;
    }
    const Mark& before = marks[next - 1];
    const Mark& after = marks[next];
    const double share = static_cast<double>(i - before.packet) / (after.packet - before.packet);
    due_[i] = before.seconds - start + share * (after.seconds - before.seconds);
  }
  duration_ = due_.back() + perPacket;
  // Video PES have stream ids 0xE0 to 0xEF; without video, the sound's (0xC0 to 0xDF) count.
  FindKeyFrames(0xf0, 0xe0);
  if (keyFrames_.empty()) FindKeyFrames(0xe0, 0xc0);
}

void TsTimeline::FindKeyFrames(int streamIdMask, int streamIds) {
  // The key frame being read, and the video PID it is on.
  std::optional<KeyFrame> open;
  int openPid = -1;
  for (int i = 0; i < PacketCount(); ++i) {
    const auto* packet = reinterpret_cast<const unsigned char*>(Packet(i));
    const int pid = ((packet[1] & 0x1f) << 8) | packet[2];
    const bool unitStart = (packet[1] & 0x40) != 0;
    if (open && pid == openPid) {
      if (!unitStart) {
        open->last = i;
        continue;
      }
      keyFrames_.push_back(*open);
      open.reset();
    }
    if (!unitStart) continue;
    const bool hasAdaptation = (packet[3] & 0x20) != 0;
    const bool randomAccess = hasAdaptation && packet[4] > 0 && (packet[5] & 0x40) != 0;
    const int payload = 4 + (hasAdaptation ? 1 + packet[4] : 0);
    // A PES of one of the streams sought that a decoder can start from.
    const bool sought = payload + 4 <= kPacketSize && packet[payload] == 0 &&
                        packet[payload + 1] == 0 && packet[payload + 2] == 1 &&
                        (packet[payload + 3] & streamIdMask) == streamIds;
    if (sought && randomAccess) {
      open = KeyFrame{i, i};
      openPid = pid;
    }
  }
  if (open) keyFrames_.push_back(*open);
}

const TsTimeline::KeyFrame* TsTimeline::FirstKeyFrameFrom(int packet) const {
  const auto found =
      std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                       [](const KeyFrame& keyFrame, int from) { return keyFrame.first < from; });
  return found == keyFrames_.end() ? nullptr : &*found;
}

int TsTimeline::FirstDueAfter(double seconds) const {
  return static_cast<int>(std::upper_bound(due_.begin(), due_.end(), seconds) - due_.begin());
}

}  // namespace streaming
