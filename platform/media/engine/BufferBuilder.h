#pragma once

#include <optional>

// How a live stream's buffer is built after its first picture: the stream plays a little
// slower, with its pitch kept, until the cache holds enough of it, and is built again the same
// way once an outage has eaten it.
struct BufferPlan {
  // The speed while building: slow enough to build the buffer within half a minute, too
  // little to be heard or seen.
  double buildingSpeed = 0.93;
  // Seconds of stream held ahead when the buffer is built.
  double builtSeconds = 2.0;
  // Below this many seconds held, the buffer counts as eaten and is built again; jitter of
  // the data's arrival moves the held seconds by less.
  double eatenSeconds = 1.0;
};

// What every live stream's buffer is built by. Tests shorten it.
extern BufferPlan LiveBufferPlan;

// Decides the speed of one stream from how much of it the cache holds.
class BufferBuilder {
 public:
  explicit BufferBuilder(const BufferPlan& plan) : plan_(plan) {}

  // A new stream: nothing is held, and nothing is built before its first picture.
  void Restart();
  // The stream has shown its first picture: from now on its buffer is built. The speed to play
  // at when it changes; nullopt when it stays.
  std::optional<double> PictureShown();
  // The cache now holds `seconds` of the stream ahead of what plays. The speed as above.
  std::optional<double> Held(double seconds);
  bool Building() const { return building_; }

 private:
  std::optional<double> Speed(bool building);

  BufferPlan plan_;
  bool shown_ = false;
  bool building_ = false;
  double held_ = 0;
};
