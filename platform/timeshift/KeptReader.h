#pragma once

// What is kept of a stream, read from one of its key frames on as a stream of its own: the
// program tables first, then the bytes as they came, from the ring, from memory and on as
// they come. A range let go before it was read goes on at the oldest key frame still kept.
// Read on one thread, which waits for the bytes; stopped from any other.

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/timeshift/KeptStream.h"

class KeptReader {
 public:
  // `ended` tells whether nothing more will come to the kept stream.
  KeptReader(std::shared_ptr<const KeptStream> kept, const KeptStream::Start& start,
             std::function<bool()> ended);

  // Copies at most `size` bytes into `into`, waiting until some are kept: their number, 0
  // once the stream has ended and all of it has been read, -1 once stopped.
  qint64 Read(char* into, qint64 size);
  void Stop();

 private:
  // How often a reader waiting for bytes looks whether the stream has ended.
  static constexpr int kEndLookMilliseconds = 200;

  qint64 Hand(char* into, qint64 size);
  void GoOnAtOldest();

  const std::shared_ptr<const KeptStream> kept_;
  const std::function<bool()> ended_;
  // Bytes to hand before the kept ones: the tables of the key frame read from.
  QByteArray first_;
  qint64 offset_;
  std::atomic<bool> stopped_ = false;
};
