/*
 * Keeps the latest bytes of a stream in a nameless file, reached only through its descriptor.
 * Write and Read turn a stream offset into a file position by modulo and split at the file's end,
 * and Whole finishes each part. No record is kept of which offsets are held, so callers must track
 * that.
 */
#include "platform/timeshift/RingFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>

namespace {

// Moves `size` bytes at `position` of the file, as `transfer` (pread or pwrite) does, to the end.
template <typename Transfer, typename Bytes>
bool Whole(Transfer transfer, int file, Bytes bytes, qint64 size, qint64 position) {
  while (size > 0) {
    const ssize_t done = transfer(file, bytes, static_cast<size_t>(size), position);
    if (done < 0 && errno == EINTR) continue;
    // Zero from pread means the end of the file, so reading past what has been written fails.
    if (done <= 0) return false;
    bytes += done;
    size -= done;
    position += done;
  }
  return true;
}

}  // namespace

std::unique_ptr<RingFile> RingFile::Make(const QString& folder, qint64 capacity) {
  if (capacity <= 0 || !QDir().mkpath(folder)) return nullptr;
  QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("kept-XXXXXX")));
  // mkstemp makes the file for its owner only.
  const int file = mkostemp(name.data(), O_CLOEXEC);
  if (file < 0) return nullptr;
  unlink(name.constData());
  return std::unique_ptr<RingFile>(new RingFile(file, capacity));
}

RingFile::~RingFile() { close(file_); }

bool RingFile::Write(qint64 offset, const QByteArray& bytes) const {
  const qint64 position = offset % capacity_;
  // With a capacity of 100, 70 bytes at offset 250 put 50 at position 50 and 20 at position 0.
  const qint64 first = std::min<qint64>(bytes.size(), capacity_ - position);
  return Whole(pwrite, file_, bytes.constData(), first, position) &&
         Whole(pwrite, file_, bytes.constData() + first, bytes.size() - first, 0);
}

bool RingFile::Read(qint64 offset, char* into, qint64 size) const {
  const qint64 position = offset % capacity_;
  const qint64 first = std::min(size, capacity_ - position);
  return Whole(pread, file_, into, first, position) &&
         Whole(pread, file_, into + first, size - first, 0);
}
