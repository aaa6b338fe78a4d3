/*
 * Walks a buffer of 188-byte transport packets and cuts out the first picture of its video stream.
 * PayloadOf splits each packet, and KeyFrameGathering takes the payloads in order: the association
 * table names the program map's packet id, the program map names the video stream, and that
 * stream's first PES packet is the picture. The tables must therefore come before the video, since
 * payloads seen earlier are passed over. The picture counts as whole only when the same stream
 * starts another unit.
 */
#include "KeyFrameUnit.h"

#include <cstdint>

namespace {

constexpr qsizetype kPacketSize = 188;
constexpr std::uint8_t kSync = 0x47;
constexpr int kAssociationPid = 0;
// Where a section's entries start, and the check sum that ends it.
constexpr int kSectionHeader = 8;
constexpr int kCrcSize = 4;
// A PES header's fixed part, up to its header data length.
constexpr int kPesFixedHeader = 9;

// `data` points into the caller's buffer and stays null for a packet without payload.
struct Payload {
  int pid = -1;
  bool unitStart = false;
  const std::uint8_t* data = nullptr;
  int size = 0;
};

std::optional<Payload> PayloadOf(const std::uint8_t* packet) {
  if (packet[0] != kSync) return std::nullopt;
  Payload payload;
  payload.pid = ((packet[1] & 0x1f) << 8) | packet[2];
  payload.unitStart = (packet[1] & 0x40) != 0;
  // Bit 0 says that a payload is present, bit 1 that an adaptation field comes before it.
  const int control = (packet[3] >> 4) & 3;
  if ((control & 1) == 0) return payload;
  int at = 4;
  // The field's length byte does not count itself: a length of 7 puts the payload at 4 + 1 + 7 =
  // 12 and leaves 176 bytes.
  if ((control & 2) != 0) at += 1 + packet[4];
  if (at >= kPacketSize) return payload;
  payload.data = packet + at;
  payload.size = static_cast<int>(kPacketSize) - at;
  return payload;
}

// The entries of the table section a unit-start payload begins, within one packet.
std::optional<std::pair<const std::uint8_t*, int>> SectionEntries(const Payload& payload,
                                                                  int fixedPart) {
  if (!payload.unitStart || payload.size < 1) return std::nullopt;
  // The first payload byte tells how many bytes to skip before the section starts.
  const int start = 1 + payload.data[0];
  if (start + 3 > payload.size) return std::nullopt;
  const std::uint8_t* section = payload.data + start;
  const int length = ((section[1] & 0x0f) << 8) | section[2];
  // `length` counts from after the section's first 3 bytes, hence the 3 in both tests. An
  // association section of length 13 leaves 3 + 13 - 4 - 8 = 4 bytes, one entry. The lower limit
  // keeps the returned size from going negative.
  if (start + 3 + length > payload.size || length < kSectionHeader + fixedPart + kCrcSize - 3) {
    return std::nullopt;
  }
  return std::pair{section + kSectionHeader + fixedPart,
                   3 + length - kCrcSize - kSectionHeader - fixedPart};
}

std::optional<int> ProgramMapPid(const Payload& association) {
  const auto entries = SectionEntries(association, 0);
  if (!entries) return std::nullopt;
  const auto [entry, size] = *entries;
  for (int at = 0; at + 4 <= size; at += 4) {
    const int program = (entry[at] << 8) | entry[at + 1];
    // Program 0 points to the network table instead of a program map, so it is skipped. The first
    // real program wins.
    if (program != 0) return ((entry[at + 2] & 0x1f) << 8) | entry[at + 3];
  }
  return std::nullopt;
}

std::optional<KeyFrameCoding> CodingOf(int streamType) {
  switch (streamType) {
    case 0x1b:
      return KeyFrameCoding::kH264;
    case 0x24:
      return KeyFrameCoding::kHevc;
    case 0x01:
    case 0x02:
      return KeyFrameCoding::kMpeg2;
    default:
      return std::nullopt;
  }
}

struct VideoStream {
  int pid;
  KeyFrameCoding coding;
};

std::optional<VideoStream> VideoOf(const Payload& programMap) {
  // The PCR's packet id and the program's descriptors come before the streams.
  constexpr int kProgramFixedPart = 4;
  const auto entries = SectionEntries(programMap, kProgramFixedPart);
  if (!entries) return std::nullopt;
  // Steps back over the fixed part, which SectionEntries has already checked to be inside the
  // section.
  const std::uint8_t* program = entries->first - kProgramFixedPart;
  const int descriptors = ((program[2] & 0x0f) << 8) | program[3];
  const auto [first, size] = *entries;
  for (int at = descriptors; at + 5 <= size;) {
    const std::uint8_t* entry = first + at;
    const auto coding = CodingOf(entry[0]);
    if (coding) return VideoStream{((entry[1] & 0x1f) << 8) | entry[2], *coding};
    // Each entry is 5 bytes plus its own descriptors, so an audio entry with 6 bytes of them moves
    // on by 11.
    at += 5 + (((entry[3] & 0x0f) << 8) | entry[4]);
  }
  return std::nullopt;
}

// Gathers the first PES packet of the video stream, once the tables have named it.
class KeyFrameGathering {
 public:
  // Whether the key frame is whole after `payload`.
  bool Take(const Payload& payload) {
    if (!video_) {
      Tables(payload);
      return false;
    }
    if (payload.pid != video_->pid || payload.data == nullptr) return false;
    if (payload.unitStart) {
      // A second unit start closes the picture; its own payload belongs to the next one and is not
      // added.
      if (started_) return !picture_.isEmpty();
      started_ = true;
      return Header(payload);
    }
    if (started_) Append(payload.data, payload.size);
    return false;
  }

  std::optional<KeyFrameUnit> Unit() const {
    if (!video_ || picture_.isEmpty()) return std::nullopt;
    return KeyFrameUnit{video_->coding, picture_};
  }

  bool Failed() const { return failed_; }

 private:
  void Tables(const Payload& payload) {
    if (payload.data == nullptr) return;
    if (payload.pid == kAssociationPid) {
      programMapPid_ = ProgramMapPid(payload);
    } else if (programMapPid_ && payload.pid == *programMapPid_) {
      video_ = VideoOf(payload);
    }
  }

  bool Header(const Payload& payload) {
    const std::uint8_t* pes = payload.data;
    const bool prefixed =
        payload.size >= kPesFixedHeader && pes[0] == 0 && pes[1] == 0 && pes[2] == 1;
    // pes[8] is the length of the optional header: with 10, the picture starts at byte 19. Without
    // the start code prefix, `start` is put past the end so that the test below fails.
    const int start = prefixed ? kPesFixedHeader + pes[8] : payload.size + 1;
    if (start > payload.size) {
      failed_ = true;
      return false;
    }
    Append(pes + start, payload.size - start);
    return false;
  }

  void Append(const std::uint8_t* data, int size) {
    // Tested before appending, so the picture never grows past the limit.
    if (picture_.size() + size > kMaxKeyFramePicture) {
      failed_ = true;
      return;
    }
    picture_.append(reinterpret_cast<const char*>(data), size);
  }

  std::optional<int> programMapPid_;
  std::optional<VideoStream> video_;
  bool started_ = false;
  bool failed_ = false;
  QByteArray picture_;
};

}  // namespace

// Returns nullopt when the bytes run out before the next unit starts, even if the picture's own
// data is all there. A trailing part of a packet is not read.
std::optional<KeyFrameUnit> FirstKeyFrameUnit(const QByteArray& stream) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.constData());
  KeyFrameGathering gathering;
  for (qsizetype at = 0; at + kPacketSize <= stream.size() && !gathering.Failed();) {
    const auto payload = PayloadOf(bytes + at);
    if (!payload) {
      ++at;  // Finds the next packet boundary.
      continue;
    }
    if (gathering.Take(*payload)) return gathering.Unit();
    at += kPacketSize;
  }
  return std::nullopt;
}
