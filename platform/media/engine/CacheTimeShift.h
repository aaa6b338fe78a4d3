#pragma once

// Pausing a live stream and moving about in it within what the engine's demuxer cache holds:
// the engine goes on reading the stream meanwhile, over its one connection, so that nothing is
// fetched again. For a stream efir fetches itself, what efir keeps of it reaches further back
// and goes on while the engine stands: a step past the cache, the way back to live from there,
// or playing on once the feed went on without the engine, opens the engine again on what is
// kept, at a key frame. Called on the GUI thread; every request goes to the engine without
// waiting.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/media/engine/KeptSource.h"

struct mpv_handle;
struct mpv_node;

class CacheTimeShift {
 public:
  // What the reply to a read of the cache's state is told apart by.
  static constexpr uint64_t kCacheStateReply = uint64_t{1} << 40;
  // Opens the same stream from `source`, paused or not, as a live start or not.
  using SourceSwitch = std::function<void(const QByteArray& source, bool paused, bool live)>;
  // A range of the stream the cache holds, on the engine's clock.
  struct CachedRange {
    double start = 0;
    double end = 0;
  };

  CacheTimeShift(mpv_handle* handle, SourceSwitch switchSource)
      : handle_(handle), switchSource_(std::move(switchSource)) {}

  // A new stream plays at live, within the engine's cache alone until KeepBeyondCache.
  void StreamStarts();
  void KeepBeyondCache(std::shared_ptr<KeptSource> kept);
  // The engine has started a stream: after a switch, the next figures are of the new source.
  void FileStarts();
  void PositionChanged(double seconds);
  // Where positions count from in the stream's own clock.
  void StartChanged(double seconds);
  // The time of the newest data the cache holds; nullopt while it holds none.
  void CacheEndChanged(std::optional<double> seconds);

  // Whether the stream is held, so that it can be paused and gone back in.
  bool Possible() const {
    return switching_ != Switching::None ||
           (position_.has_value() && (cacheEnd_.has_value() || kept_ != nullptr));
  }
  void Pause();
  void Play();
  bool Paused() const { return paused_; }
  // Moves playback by `seconds` to the key frame there, within what is held; a step that
  // reaches live goes to live.
  void Step(double seconds);
  void CacheStateReplied(const mpv_node* state);
  // Plays on from the newest data, as far behind it as playback was before it left live.
  void ToLive();
  // How far playback is behind live, in seconds; 0 at live.
  double BehindLive() const;
  std::optional<double> Position() const { return position_; }
  // The presentation time of the picture shown, on the stream's own clock, in seconds.
  std::optional<double> ShownPresentation() const;

 private:
  enum class Switching { None, Asked, Started };

  void LeaveLive();
  void SeekTo(double seconds);
  void Seek(double seconds, const char* how);
  void SetPaused(bool paused);
  // The newest data, less the player's own buffer at live, on the engine's clock.
  std::optional<double> LiveEdge() const;
  // Whether the engine's cache reaches the newest data, which it goes on reading.
  bool CacheReachesLive() const;
  void StepKept(double target, const std::optional<CachedRange>& cached);
  // Opens the engine on what is kept from the key frame at or before `seconds` (presentation
  // time); false when nothing is kept.
  // `exact`: at the picture there, not at its key frame.
  bool ReadKept(double seconds, bool live, bool exact = false);
  // The feed has let the engine go: paused, the engine stands on what is kept at once, at
  // the picture shown, so that it plays on as soon as asked.
  void FeedLetGo();
  void SwitchMayBeOver();

  mpv_handle* handle_;
  SourceSwitch switchSource_;
  std::shared_ptr<KeptSource> kept_;
  std::optional<double> position_;
  double start_ = 0;
  bool startTold_ = false;
  std::optional<double> cacheEnd_;
  bool live_ = true;
  bool paused_ = false;
  // Behind the newest data while at live: the player's own buffer.
  double liveLag_ = 0;
  // Steps asked for while the cache's state is being read.
  double pendingStep_ = 0;
  bool stepAsked_ = false;
  // While the engine opens what is kept: the key frame it opens at stands for the picture
  // shown, and steps wait for the new source's position.
  Switching switching_ = Switching::None;
  double switchedTo_ = 0;
  double openedAt_ = 0;
  std::optional<double> exactAfterSwitch_;
  double stepAfterSwitch_ = 0;
};
