/*
 * Keeps whether the stream is building its buffer, and answers with a speed only when that state
 * flips.
 */
#include "platform/media/engine/BufferBuilder.h"

BufferPlan LiveBufferPlan;

void BufferBuilder::Restart() {
  shown_ = false;
  building_ = false;
  held_ = 0;
}

std::optional<double> BufferBuilder::PictureShown() {
  if (shown_) return std::nullopt;
  shown_ = true;
  // The cache may have told how much it holds before the picture came.
  return Speed(held_ < plan_.builtSeconds);
}

std::optional<double> BufferBuilder::Held(double seconds) {
  held_ = seconds;
  if (!shown_) return std::nullopt;
  // Two thresholds keep the speed from flapping: with the default plan, 1.5 seconds held continues
  // a build but starts none.
  if (building_) return Speed(seconds < plan_.builtSeconds);
  return Speed(seconds < plan_.eatenSeconds);
}

std::optional<double> BufferBuilder::Speed(bool building) {
  if (building == building_) return std::nullopt;
  building_ = building;
  return building ? plan_.buildingSpeed : 1.0;
}
