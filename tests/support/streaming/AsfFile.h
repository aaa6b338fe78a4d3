#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace streaming {

// The parts of an ASF file that an MMS server sends: the header object with the start of the
// data object, and the fixed-size data packets with the moment each is due.
class AsfFile {
 public:
  // Bytes of the data object that precede its packets: GUID, size, file id, packet count and
  // two reserved bytes.
  static constexpr int kDataObjectPrefix = 50;

  // Throws std::runtime_error when the file cannot be read or is not a usable ASF file.
  explicit AsfFile(const QString& path);

  // The header object followed by the first kDataObjectPrefix bytes of the data object.
  const QByteArray& Header() const { return header_; }
  int PacketSize() const { return packetSize_; }
  int PacketCount() const { return static_cast<int>(due_.size()); }
  QByteArray Packet(int index) const;
  // Seconds after the first packet's send time at which packet `index` is due.
  double Due(int index) const { return due_[index]; }
  // The last packet that carries part of the file's first video key frame.
  int FirstKeyFrameEnd() const { return firstKeyFrameEnd_; }

 private:
  void FindFirstKeyFrameEnd(int videoStream);

  QByteArray bytes_;
  QByteArray header_;
  qsizetype firstPacket_ = 0;
  int packetSize_ = 0;
  std::vector<double> due_;
  int firstKeyFrameEnd_ = 0;
};

}  // namespace streaming
