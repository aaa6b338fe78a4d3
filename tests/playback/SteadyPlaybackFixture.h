#pragma once

// The live buffer's plan set for a test, and the engine's readings, for the steady playback
// tests timed alone and those that run beside others.

#include <utility>

#include "platform/media/engine/BufferBuilder.h"
#include "support/streaming/PlaybackWindow.h"

// Sets how live streams' buffers are built while it lives.
class PlanInForce {
 public:
  explicit PlanInForce(const BufferPlan& plan) : real_(std::exchange(LiveBufferPlan, plan)) {}
  ~PlanInForce() { LiveBufferPlan = real_; }
  PlanInForce(const PlanInForce&) = delete;
  PlanInForce& operator=(const PlanInForce&) = delete;

 private:
  BufferPlan real_;
};

inline double Engine(const char* property) {
  return EngineNumber(GraphBuilder.Get(), property).value_or(-1);
}
