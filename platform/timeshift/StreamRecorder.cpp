#include "platform/timeshift/StreamRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

// What one write takes at most, and how long the thread waits for more before it looks
// whether it is to stop.
constexpr qint64 kWriteBytes = qint64{1024} * 1024;
constexpr int kWaitMilliseconds = 100;
constexpr qint64 kPacket = TsStartPoint::kPacketSize;

std::uint8_t Byte(const char* at, qint64 index) { return static_cast<std::uint8_t>(at[index]); }

// Whether the packet starts a picture: a video PES header (stream ids 0xE0 to 0xEF) begins in
// it.
bool StartsPicture(const char* packet) {
  if (Byte(packet, 0) != 0x47 || (Byte(packet, 1) & 0x40U) == 0 || (Byte(packet, 3) & 0x10U) == 0)
    return false;
  const qint64 payload = (Byte(packet, 3) & 0x20U) != 0 ? 5 + Byte(packet, 4) : 4;
  return payload + 4 <= kPacket && Byte(packet, payload) == 0 && Byte(packet, payload + 1) == 0 &&
         Byte(packet, payload + 2) == 1 && (Byte(packet, payload + 3) & 0xF0U) == 0xE0;
}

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
  // Stopped, the file ends before the picture still coming; cut off by a full disk, with its
  // last whole packet.
  const qint64 end =
      state_ == State::On && lastPicture_ > 0 ? lastPicture_ : written_ - written_ % kPacket;
  if (end != written_ && ::ftruncate(file, end) != 0) state_ = State::Unwritable;
  if (::close(file) != 0 && state_ == State::On) state_ = State::Unwritable;
  State on = State::On;
  state_.compare_exchange_strong(on, State::Off);
}

bool StreamRecorder::Write(int file, const QByteArray& bytes) {
  for (qint64 at = 0; at + kPacket <= bytes.size(); at += kPacket) {
    if (StartsPicture(bytes.constData() + at)) lastPicture_ = written_ + at;
  }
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
