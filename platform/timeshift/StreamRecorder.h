#pragma once

// A recording of a kept stream into a transport stream file, its bytes as they came: from the
// key frame of a given picture on, with the program tables first, through everything kept
// after, on a thread of its own, so that neither the network nor the GUI waits for the disk.
// Stopped, the file ends with the last whole picture; a full disk or a file that cannot be
// written ends it too, with its last whole packet.

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/timeshift/KeptStream.h"

class StreamRecorder {
 public:
  enum class State { On, Off, DiskFull, Unwritable };

  // Records `kept` into `path` (made anew) from the picture presented at `seconds` on.
  StreamRecorder(std::shared_ptr<const KeptStream> kept, const QString& path, double seconds);
  // Stops it.
  ~StreamRecorder();
  StreamRecorder(const StreamRecorder&) = delete;
  StreamRecorder& operator=(const StreamRecorder&) = delete;

  // Ends the file with what has come so far; returns once it is closed.
  void Stop();
  State Now() const { return state_; }

 private:
  void Record(const QByteArray& path, double seconds);
  // Writes all of `bytes`, or ends the recording as the disk tells.
  bool Write(int file, const QByteArray& bytes);

  std::shared_ptr<const KeptStream> kept_;
  std::atomic<State> state_{State::On};
  std::atomic<bool> stopping_{false};
  qint64 written_ = 0;
  // Where the last picture written starts in the file.
  qint64 lastPicture_ = 0;
  std::thread thread_;
};
