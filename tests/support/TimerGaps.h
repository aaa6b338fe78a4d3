#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// How long the GUI thread goes without handling a timer that wants it every 20 ms.
class TimerGaps {
 public:
  TimerGaps() {
    timer_.callOnTimeout([this] {
      longest_ = std::max(longest_, clock_.restart());
      ++ticks_;
    });
    timer_.start(20);
    clock_.start();
  }
  qint64 LongestMilliseconds() const { return longest_; }
  int Ticks() const { return ticks_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
  int ticks_ = 0;
};
