#include "platform/media/PlaybackProbe.h"

#include <utility>

#include "platform/media/ProbeHooks.h"

namespace {
std::function<void()> firstPictureObserver;
bool fastStart = true;
}  // namespace

void SetFirstPictureObserver(std::function<void()> observer) {
  firstPictureObserver = std::move(observer);
}

void SetFastStart(bool enabled) { fastStart = enabled; }

bool FastStartEnabled() { return fastStart; }

void NotifyFirstPicture() {
  if (firstPictureObserver) firstPictureObserver();
}
