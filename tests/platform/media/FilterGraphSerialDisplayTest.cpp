// The graph's timings that hold only while no other test loads the machine.

#include <gtest/gtest.h>

#include "FilterGraphFixture.h"
#include "platform/media/engine/EngineShutdown.h"
#include "support/StalledFifo.h"
#include "support/TimerGaps.h"
#include "support/streaming/TestMedia.h"

namespace {

// The player kept from a stream with pictures opens a source that never answers: the open is
// given up on at its deadline and the player abandoned, its engine stuck for good, and the GUI
// thread goes on with its events all the while.
TEST_F(FilterGraphTest, AStalledOpenIsGivenUpWithoutHoldingTheGuiThread) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  control_->Run();
  ASSERT_TRUE(WaitFor([&] { return Visible(); }));
  Release();

  StalledFifo fifo;
  const TimerGaps gaps;
  EXPECT_EQ(Render(fifo.Address()), VFW_E_TIMEOUT);
  Release();
  const int ticks = gaps.Ticks();
  ASSERT_TRUE(WaitFor([&] { return gaps.Ticks() >= ticks + 100; }));
  EXPECT_EQ(EnginesStillEnding(), 1) << "the engine is stuck in its open";
  EXPECT_LT(gaps.LongestMilliseconds(), 1000);

  fifo.Release();
  EXPECT_TRUE(WaitFor([] { return EnginesStillEnding() == 0; }, 20'000));
}

}  // namespace
