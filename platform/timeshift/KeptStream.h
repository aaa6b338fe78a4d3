#pragma once

// The latest bytes of a transport stream that efir fetches itself, kept as they came (whole
// packets, up to bounds of size and age) with where its video key frames start and their
// presentation times, so that a recording can begin at any picture still kept. The newest
// bytes are held in memory; given a folder, older ones go on into a ring file there, written
// on a thread of its own so that the network never waits for the disk. A disk that refuses
// them (full, too slow) ends only the keeping on disk: what it holds stays readable, and the
// memory keeps the newest as before. Appended on the feeds' network thread, read on a
// recorder's; every member may be called from any thread.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/timeshift/KeyFrameFinder.h"

class RingFile;

struct KeptBounds {
  using Clock = std::chrono::steady_clock;
  // The newest bytes, held in memory.
  qint64 memoryBytes = qint64{256} * 1024 * 1024;
  // All that is kept, in memory and on disk.
  qint64 totalBytes = qint64{4} * 1024 * 1024 * 1024;
  // Bytes that came longer ago than this go (from the oldest key frame younger than it).
  std::chrono::seconds age = std::chrono::minutes(60);
  // Where the ring file goes; empty: nothing is kept past memory.
  QString folder = {};
  // When bytes come.
  std::function<Clock::time_point()> now = Clock::now;
};

class KeptStream {
 public:
  // Where a reader can begin: the program tables to put first, and the key frame's offset.
  struct Start {
    QByteArray tables;
    qint64 offset = 0;
    // The key frame's presentation time.
    double seconds = 0;
  };
  // How the keeping on disk stands.
  enum class Disk { Unused, Keeping, Stopped };

  explicit KeptStream(KeptBounds bounds = {});
  ~KeptStream();
  KeptStream(const KeptStream&) = delete;
  KeptStream& operator=(const KeptStream&) = delete;

  void Append(const QByteArray& bytes);

  // The last key frame kept that is presented at `seconds` (the stream's own 90 kHz clock,
  // as seconds) or before; the oldest kept when all are later; nullopt while none is.
  std::optional<Start> KeyFrameAt(double seconds) const;
  // The bytes kept from `offset` on, at most `maximum` of them, after waiting up to
  // `milliseconds` for some, or until `stop` holds (looked at as bytes come and at each
  // Wake); those not kept (too old, or lost by a disk that stopped) are passed over (`offset`
  // moves).
  QByteArray Read(qint64& offset, qint64 maximum, int milliseconds,
                  const std::function<bool()>& stop = {}) const;
  // Has readers that wait look at their `stop` again.
  void Wake() const;
  // Whether the byte at `offset` is still kept, or is still to come.
  bool Holds(qint64 offset) const;
  // The presentation time of the newest picture kept, and of the oldest key frame kept;
  // nullopt while none is.
  std::optional<double> NewestSeconds() const;
  std::optional<double> OldestSeconds() const;
  Disk OnDisk() const;
  // How much is held in memory now.
  qint64 InMemory() const;

 private:
  struct Piece {
    qint64 start;
    QByteArray bytes;
  };
  struct KeyFrame {
    qint64 offset;
    double seconds;
    QByteArray tables;
    KeptBounds::Clock::time_point came;
  };

  void NotePictures(const QByteArray& packets);
  void Keep(const QByteArray& packets, const std::optional<KeyFrameFinder::KeyFrame>& keyFrame);
  void DropOldestInMemory();
  void DropTooOld();
  void DropKeyFramesNotKept();
  qint64 Oldest() const;
  // Where reading at `offset` goes on: the oldest byte kept at or after it.
  qint64 KeptFrom(qint64 offset) const;
  bool InRing(qint64 offset) const;
  bool Held(qint64 offset) const;
  bool OverMemory() const;
  // The ring file's thread: writes the oldest bytes in memory there, then lets them go.
  void Spill();
  void StopDisk();
  QByteArray ReadMemory(qint64& offset, qint64 maximum) const;

  const KeptBounds bounds_;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  std::condition_variable spillable_;
  KeyFrameFinder finder_;
  // The bytes in memory, in the pieces they came in, from `memoryFirst_` to `end_` of all
  // that came; before them, those in the ring from `ringFirst_` to `ringEnd_`.
  std::deque<Piece> pieces_;
  qint64 memoryFirst_ = 0;
  qint64 end_ = 0;
  std::unique_ptr<RingFile> ring_;
  qint64 ringFirst_ = 0;
  qint64 ringEnd_ = 0;
  Disk disk_;
  bool stopping_ = false;
  std::deque<KeyFrame> keyFrames_;
  std::optional<double> newestPicture_;
  std::thread spiller_;
};
