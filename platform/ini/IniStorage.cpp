#include "IniStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>

#include "platform/Exception.h"

namespace {

constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

// The permission bits themselves, not an access check: a process with every right (root)
// would otherwise replace a file its owner made read-only.
bool MayReplace(const QFileInfo& file) {
  if (file.exists() && !(file.permissions() & kAnyWrite)) return false;
  return QFileInfo(file.absolutePath()).permissions() & kAnyWrite;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads to the end, refusing more than the limit: the file may grow while it is read.
std::optional<QByteArray> ReadAll(int fd, qint64 expected) {
  QByteArray bytes(expected + 1, Qt::Uninitialized);
  qint64 size = 0;
  while (true) {
    if (size == bytes.size()) {
      if (size > kMaxIniFileBytes) return std::nullopt;
      bytes.resize(std::min(size * 2, kMaxIniFileBytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + size, static_cast<size_t>(bytes.size() - size));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    size += got;
  }
  bytes.truncate(size);
  return bytes;
}

}  // namespace

std::optional<QByteArray> ReadIniFile(const QString& path) {
  // Without waiting: a FIFO without a writer would block the open.
  const Descriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return QByteArray();
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kMaxIniFileBytes)
    return std::nullopt;
  return ReadAll(file.Get(), status.st_size);
}

void ReplaceIniFile(const QString& path,
                    const std::function<void(const IniBytesWriter& write)>& writeBytes) {
  const QFileInfo info(path);
  if (!MayReplace(info)) ThrowUnableToWrite(path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) ThrowUnableToWrite(path);
  bool written = true;
  writeBytes([&](QByteArrayView bytes) {
    written = written && file.write(bytes.data(), bytes.size()) == bytes.size();
  });
  // The explicit flush matters: commit() drops an error from writing out its last buffer
  // (a full disk) and would rename a cut file over the old one.
  if (!written || !file.flush() || !file.commit()) ThrowUnableToWrite(path);
}

void ThrowUnableToRead(const QString& path) {
  throw EIniFileException("Unable to read " + QFileInfo(path).absoluteFilePath());
}

void ThrowUnableToWrite(const QString& path) {
  throw EIniFileException("Unable to write to " + QFileInfo(path).absoluteFilePath());
}
