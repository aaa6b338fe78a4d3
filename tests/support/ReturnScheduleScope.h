#pragma once

#include <utility>

#include "playback/LiveChannelReturn.h"

// Another schedule for bringing live channels back, for as long as this lives (it is read
// when a channel is chosen).
class ReturnScheduleScope {
 public:
  explicit ReturnScheduleScope(ReturnSchedule schedule)
      : real_(std::exchange(LiveChannelSchedule, std::move(schedule))) {}
  ~ReturnScheduleScope() { LiveChannelSchedule = real_; }
  ReturnScheduleScope(const ReturnScheduleScope&) = delete;
  ReturnScheduleScope& operator=(const ReturnScheduleScope&) = delete;

 private:
  ReturnSchedule real_;
};
