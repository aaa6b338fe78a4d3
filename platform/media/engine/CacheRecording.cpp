#include "platform/media/engine/CacheRecording.h"

#include <mpv/client.h>

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstring>

namespace {

constexpr qint64 kPacketSize = 188;
// Below this much room left on its disk, a file that cannot be written has filled it.
constexpr qint64 kFullDiskBytes = qint64{4} * 1024 * 1024;
constexpr char kHeaderFailed[] = "Writing header failed";

void DumpCommand(mpv_handle* handle, uint64_t reply, const char* from, const char* path) {
  const char* command[] = {"dump-cache", from, "no", path, nullptr};
  mpv_command_async(handle, reply, command);
}

}  // namespace

void CacheRecording::Start(const QString& path, double from) {
  if (state_ == State::On) Stop();
  path_ = path;
  state_ = State::On;
  ending_ = false;
  const QByteArray start = QByteArray::number(from, 'f', 3);
  DumpCommand(handle_, kReplyBase + ++count_, start.constData(),
              QFile::encodeName(path).constData());
}

void CacheRecording::Stop() {
  if (state_ != State::On || std::exchange(ending_, true)) return;
  // Another dump to no file ends the one going on; its own reply tells when the file is closed.
  DumpCommand(handle_, 0, "0", "");
}

void CacheRecording::Logged(const mpv_event_log_message& message) {
  if (std::strcmp(message.prefix, "recorder") != 0) return;
  // The stream's tracks are not told well enough to make a file of them (with efir's quick
  // start, the sound's sample rate is read by its decoder only). Told after the recording's
  // end, it comes before the next one's start.
  if (std::strncmp(message.text, kHeaderFailed, std::strlen(kHeaderFailed)) == 0) {
    if (state_ == State::On) Stop();
    if (state_ == State::On || state_ == State::Unwritable) state_ = State::Impossible;
    QFile::remove(path_);
    return;
  }
  if (state_ != State::On) return;
  const QStorageInfo disk(QFileInfo(path_).absolutePath());
  Failed(disk.isValid() && disk.bytesAvailable() < kFullDiskBytes ? State::DiskFull
                                                                  : State::Unwritable);
}

void CacheRecording::Failed(State state) {
  Stop();
  state_ = state;
}

void CacheRecording::Replied(uint64_t reply, int error) {
  if (reply != kReplyBase + count_) return;
  if (error < 0 && state_ == State::On && !ending_) state_ = State::Unwritable;
  Finish();
}

void CacheRecording::EngineGone() {
  if (state_ == State::On || ending_) Finish();
}

void CacheRecording::Finish() {
  if (state_ == State::On) state_ = State::Off;
  ending_ = false;
  // A file cut off inside a packet ends with its last whole one.
  QFile file(path_);
  const qint64 size = file.size();
  if (size % kPacketSize != 0) file.resize(size - size % kPacketSize);
}
