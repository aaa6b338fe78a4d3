#include "support/streaming/AsfFile.h"

#include "support/TestFiles.h"

#include <QtEndian>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace streaming {

namespace {

// Object GUIDs as they are stored in the file.
const QByteArray kHeaderObject = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
const QByteArray kFilePropertiesObject = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
const QByteArray kDataObject = QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");
const QByteArray kStreamPropertiesObject = QByteArray::fromHex("9107dcb7b7a9cf118ee600c00c205365");
const QByteArray kVideoMedia = QByteArray::fromHex("c0ef19bc4d5bcf11a8fd00805f5c442b");
// In the stream-properties object: the stream type, and the flags whose low bits are the
// stream's number.
constexpr int kStreamTypeOffset = 24;
constexpr int kStreamFlagsOffset = 72;

constexpr int kGuidSize = 16;
constexpr int kObjectHeadSize = 24;        // GUID and 64-bit size
constexpr int kHeaderObjectHeadSize = 30;  // plus object count and two reserved bytes
constexpr int kMinPacketSizeOffset = 92;   // in the file-properties object

[[noreturn]] void Fail(const QString& path, const char* why) {
  throw std::runtime_error("unusable ASF file " + path.toStdString() + ": " + why);
}

quint64 ObjectSize(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint64>(bytes.constData() + at + kGuidSize);
}

// Size in bytes of a packet header field stored with the two-bit length code `code`.
int FieldSize(int code) { return code == 3 ? 4 : code; }

// The send time, in milliseconds, from a data packet's header.
quint32 SendTime(const char* packet) {
  const auto* p = reinterpret_cast<const unsigned char*>(packet);
  if ((p[0] & 0x80) != 0) p += 1 + (p[0] & 0x0f);  // error correction data
  const int lengthFlags = p[0];
  p += 2;  // length type flags, property flags
  p += FieldSize((lengthFlags >> 5) & 3) + FieldSize((lengthFlags >> 1) & 3) +
       FieldSize((lengthFlags >> 3) & 3);  // packet length, sequence, padding length
  return qFromLittleEndian<quint32>(p);
}

// One payload of a data packet: which stream, whether it starts a key frame's media object,
// and which media object it belongs to.
struct Payload {
  int stream;
  bool keyFrame;
  quint32 object;
};

// The payloads of one data packet, as far as they can be read within it.
std::vector<Payload> Payloads(const char* packet, int packetSize) {
  const auto* p = reinterpret_cast<const unsigned char*>(packet);
  const unsigned char* const end = p + packetSize;
  const auto field = [&](int code) -> quint32 {
    quint32 value = 0;
    if (code == 1) value = p[0];
    if (code == 2) value = qFromLittleEndian<quint16>(p);
    if (code == 3) value = qFromLittleEndian<quint32>(p);
    p += FieldSize(code);
    return value;
  };
  if ((p[0] & 0x80) != 0) p += 1 + (p[0] & 0x0f);  // error correction data
  const int lengthFlags = p[0];
  const int propertyFlags = p[1];
  p += 2;
  field((lengthFlags >> 5) & 3);  // packet length
  field((lengthFlags >> 1) & 3);  // sequence
  const quint32 padding = field((lengthFlags >> 3) & 3);
  p += 6;  // send time, duration
  const bool multiple = (lengthFlags & 1) != 0;
  int count = 1;
  int lengthCode = 0;
  if (multiple) {
    count = p[0] & 0x3f;
    lengthCode = (p[0] >> 6) & 3;
    ++p;
  }
  std::vector<Payload> payloads;
  for (int i = 0; i < count && p < end; ++i) {
    const int streamByte = *p++;
    Payload payload{streamByte & 0x7f, (streamByte & 0x80) != 0, 0};
    payload.object = field((propertyFlags >> 4) & 3);
    field((propertyFlags >> 2) & 3);  // offset into the media object
    p += field(propertyFlags & 3);    // replicated data
    const quint32 length = multiple ? field(lengthCode) : static_cast<quint32>(end - p) - padding;
    p += length;
    if (p > end) break;
    payloads.push_back(payload);
  }
  return payloads;
}

}  // namespace

AsfFile::AsfFile(const QString& path) : bytes_(ReadWholeFile(path)) {
  if (!bytes_.startsWith(kHeaderObject)) Fail(path, "no header object");
  const quint64 headerSize = ObjectSize(bytes_, 0);
  if (headerSize + kDataObjectPrefix > static_cast<quint64>(bytes_.size())) Fail(path, "short");
  const qsizetype dataObject = static_cast<qsizetype>(headerSize);
  if (bytes_.mid(dataObject, kGuidSize) != kDataObject) Fail(path, "no data object");

  int videoStream = -1;
  for (qsizetype at = kHeaderObjectHeadSize; at + kObjectHeadSize <= dataObject;) {
    if (bytes_.mid(at, kGuidSize) == kFilePropertiesObject)
      packetSize_ = qFromLittleEndian<qint32>(bytes_.constData() + at + kMinPacketSizeOffset);
    if (bytes_.mid(at, kGuidSize) == kStreamPropertiesObject &&
        bytes_.mid(at + kStreamTypeOffset, kGuidSize) == kVideoMedia)
      videoStream = qFromLittleEndian<quint16>(bytes_.constData() + at + kStreamFlagsOffset) & 0x7f;
    const quint64 size = ObjectSize(bytes_, at);
    if (size < kObjectHeadSize) Fail(path, "bad object size");
    at += static_cast<qsizetype>(size);
  }
  if (packetSize_ <= 0) Fail(path, "no packet size");

  header_ = bytes_.left(dataObject + kDataObjectPrefix);
  firstPacket_ = dataObject + kDataObjectPrefix;
  const auto dataEnd = static_cast<qsizetype>(
      std::min<quint64>(bytes_.size(), dataObject + ObjectSize(bytes_, dataObject)));
  const qsizetype count = (dataEnd - firstPacket_) / packetSize_;
  if (count <= 0) Fail(path, "no data packets");
  const qint64 firstSendTime = SendTime(bytes_.constData() + firstPacket_);
  double latest = 0;  // a packet is never due before the one ahead of it
  for (qsizetype i = 0; i < count; ++i) {
    const qint64 sendTime = SendTime(bytes_.constData() + firstPacket_ + i * packetSize_);
    latest = std::max(latest, static_cast<double>(sendTime - firstSendTime) / 1000.0);
    due_.push_back(latest);
  }
  FindFirstKeyFrameEnd(videoStream);
}

void AsfFile::FindFirstKeyFrameEnd(int videoStream) {
  std::optional<quint32> keyFrame;  // the media object of the first video key frame
  for (int i = 0; i < PacketCount(); ++i) {
    for (const Payload& payload :
         Payloads(bytes_.constData() + firstPacket_ + i * static_cast<qsizetype>(packetSize_),
                  packetSize_)) {
      if (payload.stream != videoStream) continue;
      if (!keyFrame && payload.keyFrame) keyFrame = payload.object;
      if (!keyFrame) continue;
      if (payload.object != *keyFrame) return;
      firstKeyFrameEnd_ = i;
    }
  }
}

QByteArray AsfFile::Packet(int index) const {
  return bytes_.mid(firstPacket_ + static_cast<qsizetype>(index) * packetSize_, packetSize_);
}

}  // namespace streaming
