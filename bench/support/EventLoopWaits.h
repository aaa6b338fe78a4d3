#pragma once

// Waiting as the program does, in a running event loop: QTest's waits sleep between their
// passes, which would hold back the pictures the event loop delivers.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

inline void RunEventLoop(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `condition` holds; false when `milliseconds` pass first.
inline bool Await(const std::function<bool()>& condition, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    RunEventLoop(20);
  }
  return true;
}
