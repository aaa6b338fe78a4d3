#pragma once

// Pausing a live stream and moving about in it within what the engine's demuxer cache holds:
// the engine goes on reading the stream meanwhile, over its one connection, so that nothing is
// fetched again. Called on the GUI thread; every request goes to the engine without waiting.

#include <cstdint>
#include <optional>

struct mpv_handle;
struct mpv_node;

class CacheTimeShift {
 public:
  // What the reply to a read of the cache's state is told apart by.
  static constexpr uint64_t kCacheStateReply = uint64_t{1} << 40;

  explicit CacheTimeShift(mpv_handle* handle) : handle_(handle) {}

  // A new stream plays at live.
  void StreamStarts();
  void PositionChanged(double seconds) { position_ = seconds; }
  // Where positions count from in the stream's own clock.
  void StartChanged(double seconds) { start_ = seconds; }
  // The time of the newest data the cache holds; nullopt while it holds none.
  void CacheEndChanged(std::optional<double> seconds) { cacheEnd_ = seconds; }

  // Whether the cache holds the stream, so that it can be paused and gone back in.
  bool Possible() const { return cacheEnd_.has_value() && position_.has_value(); }
  void Pause();
  void Play();
  bool Paused() const { return paused_; }
  // Moves playback by `seconds` to the key frame there, within what the cache holds; a step
  // that reaches live goes to live.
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
  void LeaveLive();
  void SeekTo(double seconds);
  void SetPaused(bool paused);

  mpv_handle* handle_;
  std::optional<double> position_;
  double start_ = 0;
  std::optional<double> cacheEnd_;
  bool live_ = true;
  bool paused_ = false;
  // Behind the newest data while at live: the player's own buffer.
  double liveLag_ = 0;
  // Steps asked for while the cache's state is being read.
  double pendingStep_ = 0;
  bool stepAsked_ = false;
};
