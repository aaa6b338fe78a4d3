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
// How far before a key frame the sound that goes with it may begin.
constexpr double kSoundBefore = 1.0;

using Range = CacheTimeShift::CachedRange;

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
  kept_.reset();
  position_.reset();
  start_ = 0;
  startTold_ = false;
  cacheEnd_.reset();
  live_ = true;
  paused_ = false;
  liveLag_ = 0;
  pendingStep_ = 0;
  stepAsked_ = false;
  switching_ = Switching::None;
  stepAfterSwitch_ = 0;
  exactAfterSwitch_.reset();
}

void CacheTimeShift::KeepBeyondCache(std::shared_ptr<KeptSource> kept) {
  kept_ = std::move(kept);
  if (kept_) kept_->OnLetGo([this] { FeedLetGo(); });
}

void CacheTimeShift::FeedLetGo() {
  if (!kept_ || !paused_ || switching_ != Switching::None || !kept_->LeftBehind()) return;
  if (const std::optional<double> shown = ShownPresentation()) ReadKept(*shown, false, true);
}

void CacheTimeShift::FileStarts() {
  if (switching_ == Switching::Asked) switching_ = Switching::Started;
}

// Until the new source has started, what the engine tells is of the one before.
void CacheTimeShift::PositionChanged(double seconds) {
  if (switching_ == Switching::Asked) return;
  position_ = seconds;
  SwitchMayBeOver();
}

void CacheTimeShift::StartChanged(double seconds) {
  if (switching_ == Switching::Asked) return;
  start_ = seconds;
  startTold_ = true;
  SwitchMayBeOver();
}

void CacheTimeShift::CacheEndChanged(std::optional<double> seconds) {
  if (switching_ != Switching::Asked) cacheEnd_ = seconds;
}

void CacheTimeShift::SwitchMayBeOver() {
  if (switching_ != Switching::Started || !position_ || !startTold_) return;
  // The engine tells a position before its first picture: the new source has begun once
  // playback reaches the key frame it opened at (its sound may begin a little before).
  if (*position_ + start_ < openedAt_ - kSoundBefore) return;
  switching_ = Switching::None;
  // A pause or play asked meanwhile may have come before the new source's own.
  SetPaused(paused_);
  if (const std::optional<double> exact = std::exchange(exactAfterSwitch_, std::nullopt))
    Seek(*exact - start_, "absolute+exact");
  if (const double step = std::exchange(stepAfterSwitch_, 0); step != 0) Step(step);
}

void CacheTimeShift::SetPaused(bool paused) {
  paused_ = paused;
  int flag = paused ? 1 : 0;
  mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void CacheTimeShift::LeaveLive() {
  if (!live_ || !Possible()) return;
  live_ = false;
  if (!kept_) {
    liveLag_ = std::max(0.0, *cacheEnd_ - *position_);
    return;
  }
  const std::optional<double> newest = kept_->NewestSeconds();
  const std::optional<double> shown = ShownPresentation();
  liveLag_ = newest && shown ? std::max(0.0, *newest - *shown) : 0;
}

void CacheTimeShift::Pause() {
  LeaveLive();
  SetPaused(true);
}

void CacheTimeShift::Play() {
  // The feed went on without the engine: it plays on from what is kept.
  if (kept_ && switching_ == Switching::None && kept_->LeftBehind()) {
    const std::optional<double> shown = ShownPresentation();
    paused_ = false;
    if (shown && ReadKept(*shown, false)) return;
  }
  SetPaused(false);
}

void CacheTimeShift::Step(double seconds) {
  if (!Possible()) return;
  if (switching_ != Switching::None) {
    stepAfterSwitch_ += seconds;
    return;
  }
  pendingStep_ += seconds;
  if (std::exchange(stepAsked_, true)) return;
  // The oldest data kept is told only by the cache's state, read when needed.
  mpv_get_property_async(handle_, kCacheStateReply, "demuxer-cache-state", MPV_FORMAT_NODE);
}

void CacheTimeShift::CacheStateReplied(const mpv_node* state) {
  const double step = std::exchange(pendingStep_, 0);
  stepAsked_ = false;
  if (!state || !Possible()) return;
  if (switching_ != Switching::None) {
    stepAfterSwitch_ += step;
    return;
  }
  const std::optional<Range> range = RangeHolding(*state, *position_);
  if (!range && !kept_) return;
  if (step < 0) LeaveLive();
  const double target = *position_ + step;
  const std::optional<double> edge = LiveEdge();
  if (step > 0 && (live_ || (edge && target >= *edge - kNearLive))) return ToLive();
  if (kept_) return StepKept(target, range);
  SeekTo(std::max(target, range->start + kOldestMargin));
}

void CacheTimeShift::StepKept(double target, const std::optional<CachedRange>& cached) {
  if (cached && target >= cached->start + kOldestMargin && target <= cached->end)
    return SeekTo(target);
  if (cached && target < cached->start + kOldestMargin) {
    // The cache may reach further back than what is kept, after a disk stopped the keeping.
    const std::optional<double> oldest = kept_->OldestSeconds();
    if (!oldest || *oldest >= cached->start + start_) return SeekTo(cached->start + kOldestMargin);
  }
  if (!ReadKept(target + start_, false) && cached)
    SeekTo(std::max(cached->start + kOldestMargin, std::min(target, cached->end)));
}

bool CacheTimeShift::ReadKept(double seconds, bool live, bool exact) {
  const std::optional<KeptSource::Offer> offer = kept_->At(seconds);
  if (!offer) return false;
  switchSource_(offer->address, paused_, live);
  switching_ = Switching::Asked;
  openedAt_ = offer->seconds;
  switchedTo_ = exact ? std::max(seconds, offer->seconds) : offer->seconds;
  exactAfterSwitch_ = exact ? std::optional(switchedTo_) : std::nullopt;
  position_.reset();
  cacheEnd_.reset();
  startTold_ = false;
  live_ = live;
  return true;
}

std::optional<double> CacheTimeShift::LiveEdge() const {
  if (!kept_) return cacheEnd_ ? std::optional(*cacheEnd_ - liveLag_) : std::nullopt;
  const std::optional<double> newest = kept_->NewestSeconds();
  return newest ? std::optional(*newest - start_ - liveLag_) : std::nullopt;
}

bool CacheTimeShift::CacheReachesLive() const {
  if (!kept_) return true;
  const std::optional<double> newest = kept_->NewestSeconds();
  return switching_ == Switching::None && !kept_->LeftBehind() && cacheEnd_ && newest &&
         *cacheEnd_ + start_ >= *newest - kNearLive;
}

void CacheTimeShift::ToLive() {
  if (!Possible()) return;
  if (!live_ && CacheReachesLive()) {
    if (const std::optional<double> edge = LiveEdge()) SeekTo(*edge);
  } else if (!live_) {
    // From the newest whole key frame kept, as a channel starts.
    const std::optional<double> newest = kept_->NewestSeconds();
    const bool wasPaused = std::exchange(paused_, false);
    if (newest && ReadKept(*newest, true)) return;
    paused_ = wasPaused;
  }
  live_ = true;
  if (paused_) SetPaused(false);
}

void CacheTimeShift::SeekTo(double seconds) { Seek(seconds, "absolute+keyframes"); }

void CacheTimeShift::Seek(double seconds, const char* how) {
  position_ = seconds;
  const QByteArray target = QByteArray::number(seconds, 'f', 3);
  const char* command[] = {"seek", target.constData(), how, nullptr};
  mpv_command_async(handle_, 0, command);
}

std::optional<double> CacheTimeShift::ShownPresentation() const {
  if (switching_ != Switching::None) return switchedTo_;
  if (!position_) return std::nullopt;
  return *position_ + start_;
}

double CacheTimeShift::BehindLive() const {
  if (live_ || !Possible()) return 0;
  if (!kept_) return std::max(0.0, *cacheEnd_ - *position_ - liveLag_);
  const std::optional<double> newest = kept_->NewestSeconds();
  const std::optional<double> shown = ShownPresentation();
  return newest && shown ? std::max(0.0, *newest - liveLag_ - *shown) : 0;
}
