#pragma once

// A FIFO that no one writes to, in a folder of its own: a player that opens it is stuck in the
// system's open() until a writer comes. Release() brings one, and so does the destructor, or a
// thread of its own once `stallMilliseconds` have passed, so that a test whose GUI thread is
// stuck with the player fails instead of hanging.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/TempFolder.h"

class StalledFifo {
 public:
  explicit StalledFifo(int stallMilliseconds = 60'000);
  ~StalledFifo();
  StalledFifo(const StalledFifo&) = delete;
  StalledFifo& operator=(const StalledFifo&) = delete;

  QString Path() const { return folder_.File(QStringLiteral("stalled.ts")); }
  // The FIFO as an address that the player hands to the engine as it is, and that the engine
  // opens with its decoding library's own file access, whose open() no stop interrupts (its
  // own file access would give up on a FIFO that stays silent).
  QString Address() const { return QStringLiteral("ffmpeg://file:") + Path(); }
  // Lets a reader that waits in its open go on, to the end of the file at once.
  void Release();

 private:
  TempFolder folder_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool releasing_ = false;
  std::thread watchdog_;
};
