#include "platform/timeshift/StreamRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>

namespace {

// What one write takes at most, and how long the thread waits for more before it looks
// whether it is to stop.
constexpr qint64 kWriteBytes = qint64{1024} * 1024;
constexpr int kWaitMilliseconds = 100;
constexpr qint64 kPacket = TsStartPoint::kPacketSize;

}  // namespace

StreamRecorder::StreamRecorder(std::shared_ptr<const KeptStream> kept, const QString& path,
                               double seconds)
    : kept_(std::move(kept)),
      thread_([this, file = QFile::encodeName(path), seconds] { Record(file, seconds); }) {}

StreamRecorder::~StreamRecorder() { Stop(); }

void StreamRecorder::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void StreamRecorder::Record(const QByteArray& path, double seconds) {
  const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) {
    state_ = errno == ENOSPC ? State::DiskFull : State::Unwritable;
    return;
  }
  std::optional<KeptStream::Start> start;
  // A stream's first key frame may still be coming.
  while (!stopping_ && !(start = kept_->KeyFrameAt(seconds)))
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
  bool writing = start && Write(file, start->tables);
  qint64 offset = start ? start->offset : 0;
  while (writing && !stopping_) {
    const QByteArray bytes = kept_->Read(offset, kWriteBytes, kWaitMilliseconds);
    writing = Write(file, bytes);
  }
  // A packet cut off by a full disk goes.
  if (written_ % kPacket != 0 && ::ftruncate(file, written_ - written_ % kPacket) != 0)
    state_ = State::Unwritable;
  if (::close(file) != 0 && state_ == State::On) state_ = State::Unwritable;
  State on = State::On;
  state_.compare_exchange_strong(on, State::Off);
}

bool StreamRecorder::Write(int file, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(file, bytes.constData() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      state_ = errno == ENOSPC ? State::DiskFull : State::Unwritable;
      return false;
    }
    done += wrote;
    written_ += wrote;
  }
  return true;
}
