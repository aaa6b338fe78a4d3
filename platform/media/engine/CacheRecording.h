#pragma once

// A recording of the playing stream as the engine's demuxer has it (its packets, not encoded
// again): from a time the cache still holds on, through everything it reads after, into a
// transport stream file. Called on the GUI thread; nothing waits for the engine.

#include <QString>
#include <cstdint>

struct mpv_handle;
struct mpv_event_log_message;

class CacheRecording {
 public:
  enum class State { Off, On, DiskFull, Unwritable, Impossible };

  // The engine's replies to the recording's commands carry this and a count of recordings.
  static constexpr uint64_t kReplyBase = uint64_t{1} << 41;

  explicit CacheRecording(mpv_handle* handle) : handle_(handle) {}

  // Records into `path` (made anew) from `from` seconds into the stream on.
  void Start(const QString& path, double from);
  // Ends the file; the engine writes what it holds and closes it.
  void Stop();
  State Now() const { return state_; }

  // What the engine logs at error level: a packet it failed to write ends the recording.
  void Logged(const mpv_event_log_message& message);
  // The engine has ended a recording (stopped, failed, or its stream ended).
  void Replied(uint64_t reply, int error);
  // The engine has gone: the file is closed.
  void EngineGone();

 private:
  void Failed(State state);
  void Finish();

  mpv_handle* handle_;
  State state_ = State::Off;
  QString path_;
  uint64_t count_ = 0;
  bool ending_ = false;
};
