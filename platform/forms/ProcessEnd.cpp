#include "platform/forms/ProcessEnd.h"

#include <atomic>
#include <cstdlib>
#include <thread>

void EndProcessWithin(std::chrono::milliseconds time, int status) {
  static std::atomic<bool> armed{false};
  if (armed.exchange(true)) return;
  // Detached: the process's own end, when it comes first, ends this thread too. Nothing is
  // flushed, since a stuck thread may hold a stream's lock; the standard error stream needs none.
  std::thread([time, status] {
    std::this_thread::sleep_for(time);
    std::_Exit(status);
  }).detach();
}
