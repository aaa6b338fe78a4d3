#pragma once

// Watches a stream's bytes as they arrive, on whatever thread brings them, for its first whole
// video key frame, and hands the bytes a decoder needs for it (the program tables, then the
// stream from the key frame on) to `found`, once. Keeps at most `kMaxCaughtBytes`; a stream that
// shows no key frame within them is let go.

#include <QByteArray>
#include <functional>
#include <mutex>

#include "platform/ts/TsStartPoint.h"

class KeyFrameCatcher {
 public:
  static constexpr qsizetype kMaxCaughtBytes = qsizetype{16} * 1024 * 1024;

  explicit KeyFrameCatcher(std::function<void(const QByteArray&)> found);

  void Arrived(const QByteArray& bytes);
  // `found` is called no more, and has returned when this does.
  void Detach();

 private:
  std::mutex mutex_;
  std::function<void(const QByteArray&)> found_;
  QByteArray held_;
  qsizetype scanned_ = 0;
  TsStartPoint startPoint_;
};
