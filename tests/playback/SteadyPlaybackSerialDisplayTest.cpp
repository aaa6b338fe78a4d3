// How long the picture stands still through a relay's outage, timed: alone, while no other test
// loads the machine.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>

#include "SteadyPlaybackFixture.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"
#include "support/streaming/TroubledRelay.h"

namespace {

// The longest stand-still a watcher does not see as one: a few frames.
constexpr qint64 kUnseenStillMs = 300;

// The longest time the stream's position stood still during `milliseconds`.
qint64 LongestStandStill(int milliseconds) {
  QElapsedTimer still;
  still.start();
  qint64 longest = 0;
  double last = PlaybackWindow::Position();
  WaitFor(
      [&] {
        const double now = PlaybackWindow::Position();
        if (now != last) {
          last = now;
          still.restart();
        }
        longest = std::max(longest, still.elapsed());
        return false;
      },
      milliseconds);
  return longest;
}

struct OutageCase {
  const char* label;
  BufferPlan plan;
  bool standsStill;
};

void PrintTo(const OutageCase& outage, std::ostream* out) { *out << outage.label; }

class OutageTest : public testing::TestWithParam<OutageCase> {
 protected:
  PlanInForce plan_{GetParam().plan};
  streaming::TroubledRelay relay_{testmedia::BroadcastLikeClip(0), streaming::Trouble{}};
  PlaybackWindow window_;
};

// A 1.5 s outage of the relay, once the stream plays at its own speed again.
TEST_P(OutageTest, StopsThePictureOnlyWithoutABuffer) {
  window_.Choose("Канал", relay_.Url());
  ASSERT_TRUE(PlaybackWindow::Advances(0.5, 8000));
  const double built = GetParam().plan.builtSeconds;
  ASSERT_TRUE(WaitFor([&] { return Engine("demuxer-cache-duration") >= built; }, 15'000));
  ASSERT_TRUE(WaitFor([] { return Engine("speed") == 1.0; }, 2'000)) << "still building";

  relay_.BreakOff();
  const qint64 longest = LongestStandStill(4'000);
  if (GetParam().standsStill)
    EXPECT_GT(longest, 1000) << "the relay's outage did not reach the picture";
  else
    EXPECT_LT(longest, kUnseenStillMs);
  EXPECT_TRUE(window_.ShowsPicture());
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, OutageTest,
    testing::Values(
        // Built at half speed, so that it stands within seconds; the held seconds are the users'.
        OutageCase{
            "built", {.buildingSpeed = 0.5, .builtSeconds = 2.0, .eatenSeconds = 1.0}, false},
        OutageCase{"none", {.buildingSpeed = 1.0, .builtSeconds = 0, .eatenSeconds = 0}, true}),
    [](const testing::TestParamInfo<OutageCase>& info) { return info.param.label; });

}  // namespace
