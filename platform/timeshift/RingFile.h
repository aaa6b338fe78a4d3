#pragma once

// A file of a fixed size that holds the latest bytes of a stream, each at its offset in the
// stream modulo the size, so that new bytes overwrite the oldest. It has no name: it is
// unlinked as soon as it is made, so its space goes back to the disk when it is closed, also
// when the program is killed. Only the owner may read it (0600).

#include <QByteArray>
#include <QString>
#include <memory>

class RingFile {
 public:
  // A new ring of `capacity` bytes in `folder` (made if missing); null when it cannot be made.
  static std::unique_ptr<RingFile> Make(const QString& folder, qint64 capacity);
  ~RingFile();
  RingFile(const RingFile&) = delete;
  RingFile& operator=(const RingFile&) = delete;

  qint64 Capacity() const { return capacity_; }
  // Writes `bytes` (no more than the capacity) as the stream's bytes from `offset` on; false
  // when the disk refuses them (full, or a file too large for it).
  bool Write(qint64 offset, const QByteArray& bytes) const;
  // Reads `size` bytes of the stream from `offset` on into `into`.
  bool Read(qint64 offset, char* into, qint64 size) const;

 private:
  RingFile(int file, qint64 capacity) : file_(file), capacity_(capacity) {}

  const int file_;
  const qint64 capacity_;
};
