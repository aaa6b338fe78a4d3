#include "platform/media/StreamReconnector.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/media/engine/Player.h"

namespace {

using namespace std::chrono_literals;

// A stream whose playback stands still this long has broken off, even while its connection
// stays open.
constexpr auto kStallTime = 5s;
// The pauses before the attempts after a break, the last one repeated for ever.
constexpr std::array kPauses{0ms, 1000ms, 2000ms, 4000ms, 8000ms, 10000ms};
// A stream back for this long counts as playing again: the next break starts the pauses over.
constexpr auto kSteadyTime = 10s;

}  // namespace

StreamReconnector::StreamReconnector(Player& player) : player_(player) {
  nextAttempt_.setSingleShot(true);
  stalled_.setSingleShot(true);
  stalled_.setInterval(kStallTime);
  connect(&nextAttempt_, &QTimer::timeout, this, &StreamReconnector::Reopen);
  connect(&stalled_, &QTimer::timeout, this, &StreamReconnector::Broken);
  connect(&player_, &Player::advanced, this, &StreamReconnector::Advanced);
  connect(&player_, &Player::ended, this, &StreamReconnector::Broken);
}

void StreamReconnector::Advanced() {
  reconnecting_ = false;
  stalled_.start();
  if (!playingSince_.isValid()) playingSince_.start();
  if (playingSince_.elapsed() >= std::chrono::milliseconds(kSteadyTime).count()) failures_ = 0;
}

void StreamReconnector::Broken() {
  if (!player_.Live() || nextAttempt_.isActive()) return;
  reconnecting_ = true;
  stalled_.stop();
  playingSince_.invalidate();
  const auto last = static_cast<int>(kPauses.size()) - 1;
  nextAttempt_.start(kPauses[std::min(failures_, last)]);
  ++failures_;
}

void StreamReconnector::Reopen() {
  // An opening that never gets the stream going counts as one more break.
  stalled_.start();
  player_.Reopen();
}
