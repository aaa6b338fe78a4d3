#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace streaming {

using Clock = std::chrono::steady_clock;

// A client's join of a live stream, as its server saw it: when the client connected, and when
// the server had sent the last byte of the first key frame the client can decode from its
// start. The time between the two is the stream's own limit for a first picture.
struct Join {
  Clock::time_point connected;
  std::optional<Clock::time_point> keyFrameSent;
};

// The joins of one server, written by its client threads and read by a benchmark.
class JoinLog {
 public:
  // Records a new join; returns its number for KeyFrameSent.
  int Connected(Clock::time_point when) {
    const std::lock_guard lock(mutex_);
    joins_.push_back({when, std::nullopt});
    return static_cast<int>(joins_.size()) - 1;
  }
  void KeyFrameSent(int join, Clock::time_point when) {
    const std::lock_guard lock(mutex_);
    joins_[join].keyFrameSent = when;
  }
  // How many clients have joined so far.
  int Count() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(joins_.size());
  }
  // The first join at or after `since`.
  std::optional<Join> FirstSince(Clock::time_point since) const {
    const std::lock_guard lock(mutex_);
    for (const Join& join : joins_) {
      if (join.connected >= since) return join;
    }
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Join> joins_;
};

}  // namespace streaming
