/*
 * Collects arriving bytes under a lock until a key frame is found or the search is given up, then
 * drops both callback and buffer, which makes later arrivals return at once.
 */
#include "KeyFrameCatcher.h"

KeyFrameCatcher::KeyFrameCatcher(std::function<void(const QByteArray&)> found)
    : found_(std::move(found)) {}

void KeyFrameCatcher::Arrived(const QByteArray& bytes) {
  const std::lock_guard lock(mutex_);
  if (!found_) return;
  held_.append(bytes);
  const auto keyFrame = startPoint_.LastKeyFrame(held_, scanned_);
  if (keyFrame) {
    // Runs with the lock held, so `found` must not call back into this catcher.
    found_(startPoint_.Tables() + held_.mid(*keyFrame));
  } else if (held_.size() < kMaxCaughtBytes && (startPoint_.Aligned() || held_.size() < 4096)) {
    return;
  }
  found_ = nullptr;
  held_ = QByteArray();
}

void KeyFrameCatcher::Detach() {
  const std::lock_guard lock(mutex_);
  found_ = nullptr;
  held_ = QByteArray();
}
