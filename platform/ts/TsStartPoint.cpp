#include "platform/ts/TsStartPoint.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char kSync = TsStartPoint::kSync;
constexpr int kAssociationPid = 0;

std::uint8_t At(const char* packet, int index) { return static_cast<std::uint8_t>(packet[index]); }

int Pid(const char* packet) { return ((At(packet, 1) & 0x1F) << 8) | At(packet, 2); }

bool StartsUnit(const char* packet) { return (At(packet, 1) & 0x40) != 0; }

bool HasAdaptation(const char* packet) { return (At(packet, 3) & 0x20) != 0; }

// Where the packet's payload starts; past the packet when it has none.
int PayloadStart(const char* packet) {
  if ((At(packet, 3) & 0x10) == 0) return TsStartPoint::kPacketSize;
  return HasAdaptation(packet) ? 5 + At(packet, 4) : 4;
}

bool RandomAccess(const char* packet) {
  return HasAdaptation(packet) && At(packet, 4) > 0 && (At(packet, 5) & 0x40) != 0;
}

// The PES header of a video stream (stream ids 0xE0 to 0xEF) at `start`.
bool VideoPesAt(const char* packet, int start) {
  return start + 9 <= TsStartPoint::kPacketSize && At(packet, start) == 0 &&
         At(packet, start + 1) == 0 && At(packet, start + 2) == 1 &&
         (At(packet, start + 3) & 0xF0) == 0xE0;
}

// Whether an H.264 IDR slice starts in the PES payload after `from`.
bool IdrFrom(const char* packet, int from) {
  for (int i = from; i + 3 < TsStartPoint::kPacketSize; ++i) {
    if (At(packet, i) == 0 && At(packet, i + 1) == 0 && At(packet, i + 2) == 1 &&
        (At(packet, i + 3) & 0x1F) == 5)
      return true;
  }
  return false;
}

bool StartsKeyFrame(const char* packet) {
  if (!StartsUnit(packet)) return false;
  const int start = PayloadStart(packet);
  if (!VideoPesAt(packet, start)) return false;
  return RandomAccess(packet) || IdrFrom(packet, start + 9 + At(packet, start + 8));
}

// The program map PIDs a program association section in one packet names.
std::map<int, QByteArray> ProgramMapPids(const char* packet) {
  std::map<int, QByteArray> pids;
  const int section =
      PayloadStart(packet) + 1 +
      (PayloadStart(packet) < TsStartPoint::kPacketSize ? At(packet, PayloadStart(packet)) : 0);
  if (section + 8 > TsStartPoint::kPacketSize || At(packet, section) != 0) return pids;
  const int length = ((At(packet, section + 1) & 0x0F) << 8) | At(packet, section + 2);
  // The programs follow the 8-byte header; the 4-byte CRC ends the section.
  const int end = std::min(section + 3 + length - 4, static_cast<int>(TsStartPoint::kPacketSize));
  for (int entry = section + 8; entry + 4 <= end; entry += 4) {
    const int program = (At(packet, entry) << 8) | At(packet, entry + 1);
    if (program != 0) pids[((At(packet, entry + 2) & 0x1F) << 8) | At(packet, entry + 3)] = {};
  }
  return pids;
}

// Whether packets start at `at`: three sync bytes a packet apart, or as many as there are.
bool AlignedAt(const QByteArray& bytes, qsizetype at) {
  for (int i = 0; i < 3 && at + i * TsStartPoint::kPacketSize < bytes.size(); ++i)
    if (bytes[at + i * TsStartPoint::kPacketSize] != kSync) return false;
  return true;
}

}  // namespace

std::optional<qsizetype> TsStartPoint::LastKeyFrame(const QByteArray& bytes, qsizetype& from) {
  std::optional<qsizetype> keyFrame;
  // Three packets tell the alignment, once and again after a sync byte is lost.
  while (from + 3 * kPacketSize <= bytes.size() ||
         (aligned_ && from + kPacketSize <= bytes.size())) {
    if (!aligned_ || bytes[from] != kSync) {
      aligned_ = AlignedAt(bytes, from);
      if (!aligned_) {
        ++from;
        continue;
      }
    }
    TableOrKeyFrame(bytes.constData() + from, from, keyFrame);
    from += kPacketSize;
  }
  // The bytes go on from the key frame, after the tables.
  if (keyFrame && arriving_) *arriving_ += Tables().size() - *keyFrame;
  return keyFrame;
}

void TsStartPoint::TableOrKeyFrame(const char* packet, qsizetype at,
                                   std::optional<qsizetype>& keyFrame) {
  const int pid = Pid(packet);
  if (pid == kAssociationPid && StartsUnit(packet)) {
    association_ = QByteArray(packet, kPacketSize);
    std::map<int, QByteArray> pids = ProgramMapPids(packet);
    for (auto& [mapPid, map] : pids) {
      if (const auto known = programMaps_.find(mapPid); known != programMaps_.end())
        map = known->second;
    }
    programMaps_ = std::move(pids);
  } else if (const auto map = programMaps_.find(pid); map != programMaps_.end()) {
    if (StartsUnit(packet)) map->second = QByteArray(packet, kPacketSize);
  } else if (pid == arrivingPid_ && StartsUnit(packet)) {
    // The next picture starts: the key frame before it is whole.
    keyFrame = arriving_;
    arriving_.reset();
    arrivingPid_ = -1;
  }
  if (StartsKeyFrame(packet)) {
    arriving_ = at;
    arrivingPid_ = pid;
  }
}

QByteArray TsStartPoint::Tables() const {
  QByteArray tables = association_;
  for (const auto& [pid, map] : programMaps_) tables += map;
  return tables;
}
