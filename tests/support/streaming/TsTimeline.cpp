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
}

int TsTimeline::FirstDueAfter(double seconds) const {
  return static_cast<int>(std::upper_bound(due_.begin(), due_.end(), seconds) - due_.begin());
}

}  // namespace streaming
