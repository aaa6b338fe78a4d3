#pragma once

// The latest bytes of a transport stream that efir fetches itself, kept as they came (whole
// packets, up to a bound) with where its video key frames start and their presentation times,
// so that a recording can begin at any picture still kept. Appended on the feeds' network
// thread, read on a recorder's; every member may be called from any thread.

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/ts/TsStartPoint.h"

class KeptStream {
 public:
  // No more than this is kept; the oldest bytes go first.
  static constexpr qint64 kMaxBytes = qint64{256} * 1024 * 1024;

  // Where a reader can begin: the program tables to put first, and the key frame's offset.
  struct Start {
    QByteArray tables;
    qint64 offset = 0;
  };

  explicit KeptStream(qint64 maxBytes = kMaxBytes) : maxBytes_(maxBytes) {}

  void Append(const QByteArray& bytes);

  // The last key frame kept that is presented at `seconds` (the stream's own 90 kHz clock,
  // as seconds) or before; the oldest kept when all are later; nullopt while none is.
  std::optional<Start> KeyFrameAt(double seconds) const;
  // The bytes kept from `offset` on, at most `maximum` of them, after waiting up to
  // `milliseconds` for some; those before the oldest kept are passed over (`offset` moves).
  QByteArray Read(qint64& offset, qint64 maximum, int milliseconds) const;

 private:
  struct Piece {
    qint64 start;
    QByteArray bytes;
  };
  struct KeyFrame {
    qint64 offset;
    double seconds;
    QByteArray tables;
  };

  void Keep(const QByteArray& packets, std::optional<qsizetype> keyFrame);
  void DropOldest();

  const qint64 maxBytes_;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  QByteArray pending_;
  qsizetype scanned_ = 0;
  TsStartPoint startPoint_;
  // The bytes kept, in the pieces they came in, from `first_` to `end_` of all that came.
  std::deque<Piece> pieces_;
  qint64 first_ = 0;
  qint64 end_ = 0;
  std::deque<KeyFrame> keyFrames_;
};
