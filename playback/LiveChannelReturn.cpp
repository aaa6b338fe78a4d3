/*
 * Spaces out the attempts to run a broken stream again with one single-shot timer, whose pause
 * grows with the failures counted since the stream last played for the steady time.
 */
#include "playback/LiveChannelReturn.h"

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

ReturnSchedule LiveChannelSchedule{{0ms, 1000ms, 2000ms, 4000ms, 8000ms, 10000ms}, 10s};

LiveChannelReturn::LiveChannelReturn(ReturnSchedule schedule, std::function<void()> runAgain)
    : schedule_(std::move(schedule)), runAgain_(std::move(runAgain)) {
  nextAttempt_.setSingleShot(true);
  connect(&nextAttempt_, &QTimer::timeout, this, [this] { runAgain_(); });
}

void LiveChannelReturn::Playing() { playingSince_.start(); }

void LiveChannelReturn::Broken() {
  if (nextAttempt_.isActive() || schedule_.pauses.empty()) return;
  // Back for long enough, it broke off anew rather than failed once more.
  if (playingSince_.isValid() &&
      std::chrono::milliseconds(playingSince_.elapsed()) >= schedule_.steady)
    failures_ = 0;
  // Without a new Playing() before it, the next break counts as a further failure.
  playingSince_.invalidate();
  // With six pauses, failures_ of 5 or more takes the last.
  nextAttempt_.start(schedule_.pauses[std::min(failures_, schedule_.pauses.size() - 1)]);
  ++failures_;
}
