#include "platform/media/engine/CacheTimeShift.h"

#include <mpv/client.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A step lands this far inside the oldest data kept, whose first key frame may be pruned next.
constexpr double kOldestMargin = 0.5;
// A step forward that ends this near live, where the key frame before it lies, goes to live.
constexpr double kNearLive = 1.5;

struct Range {
  double start = 0;
  double end = 0;
};

double NumberField(const mpv_node& map, const char* key, double otherwise) {
  if (map.format != MPV_FORMAT_NODE_MAP) return otherwise;
  for (int i = 0; i < map.u.list->num; ++i) {
    if (std::strcmp(map.u.list->keys[i], key) != 0) continue;
    const mpv_node& value = map.u.list->values[i];
    if (value.format == MPV_FORMAT_DOUBLE) return value.u.double_;
    if (value.format == MPV_FORMAT_INT64) return static_cast<double>(value.u.int64);
  }
  return otherwise;
}

// The first and last time of the cached range that holds `position`, or of the newest range.
std::optional<Range> RangeHolding(const mpv_node& state, double position) {
  if (state.format != MPV_FORMAT_NODE_MAP) return std::nullopt;
  for (int i = 0; i < state.u.list->num; ++i) {
    if (std::strcmp(state.u.list->keys[i], "seekable-ranges") != 0) continue;
    const mpv_node& ranges = state.u.list->values[i];
    if (ranges.format != MPV_FORMAT_NODE_ARRAY || ranges.u.list->num == 0) return std::nullopt;
    std::optional<Range> found;
    for (int r = 0; r < ranges.u.list->num; ++r) {
      const mpv_node& each = ranges.u.list->values[r];
      const Range range{NumberField(each, "start", 0), NumberField(each, "end", 0)};
      if (!found || (range.start <= position && position <= range.end)) found = range;
    }
    return found;
  }
  return std::nullopt;
}

}  // namespace

void CacheTimeShift::StreamStarts() {
  position_.reset();
  start_ = 0;
  cacheEnd_.reset();
  live_ = true;
  paused_ = false;
  liveLag_ = 0;
  pendingStep_ = 0;
  stepAsked_ = false;
}

void CacheTimeShift::SetPaused(bool paused) {
  paused_ = paused;
  int flag = paused ? 1 : 0;
  mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void CacheTimeShift::LeaveLive() {
  if (!live_ || !Possible()) return;
  live_ = false;
  liveLag_ = std::max(0.0, *cacheEnd_ - *position_);
}

void CacheTimeShift::Pause() {
  LeaveLive();
  SetPaused(true);
}

void CacheTimeShift::Play() { SetPaused(false); }

void CacheTimeShift::Step(double seconds) {
  if (!Possible()) return;
  pendingStep_ += seconds;
  if (std::exchange(stepAsked_, true)) return;
  // The oldest data kept is told only by the cache's state, read when needed.
  mpv_get_property_async(handle_, kCacheStateReply, "demuxer-cache-state", MPV_FORMAT_NODE);
}

void CacheTimeShift::CacheStateReplied(const mpv_node* state) {
  const double step = std::exchange(pendingStep_, 0);
  stepAsked_ = false;
  if (!state || !Possible()) return;
  const std::optional<Range> range = RangeHolding(*state, *position_);
  if (!range) return;
  if (step < 0) LeaveLive();
  const double target = *position_ + step;
  if (step > 0 && (live_ || target >= *cacheEnd_ - liveLag_ - kNearLive)) return ToLive();
  SeekTo(std::max(target, range->start + kOldestMargin));
}

void CacheTimeShift::ToLive() {
  if (!Possible()) return;
  if (!live_) SeekTo(*cacheEnd_ - liveLag_);
  live_ = true;
  if (paused_) SetPaused(false);
}

void CacheTimeShift::SeekTo(double seconds) {
  position_ = seconds;
  const QByteArray target = QByteArray::number(seconds, 'f', 3);
  const char* command[] = {"seek", target.constData(), "absolute+keyframes", nullptr};
  mpv_command_async(handle_, 0, command);
}

std::optional<double> CacheTimeShift::ShownPresentation() const {
  if (!position_) return std::nullopt;
  return *position_ + start_;
}

double CacheTimeShift::BehindLive() const {
  if (live_ || !Possible()) return 0;
  return std::max(0.0, *cacheEnd_ - *position_ - liveLag_);
}
