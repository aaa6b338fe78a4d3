#include <gtest/gtest.h>

#include "SteadyPlaybackFixture.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

// Longer than any buffer: the server goes away for good, while a buffer built at half speed
// is held; it comes back on the air later.
TEST(BrokenBufferedStreamTest, ComesBackThroughTheReconnection) {
  const PlanInForce plan({.buildingSpeed = 0.5, .builtSeconds = 2.0, .eatenSeconds = 1.0});
  streaming::ComebackServer server(testmedia::TransportStreamClip());
  PlaybackWindow window;
  window.Choose("Канал", server.Url());
  ASSERT_TRUE(PlaybackWindow::Advances(0.5, 8000));
  ASSERT_TRUE(WaitFor([] { return Engine("demuxer-cache-duration") >= 2.0; }, 15'000));
  ASSERT_TRUE(WaitFor([] { return Engine("speed") == 1.0; }, 2'000)) << "still building";

  server.SetMode(streaming::ComebackServer::Mode::Refusing);
  ASSERT_TRUE(PlaybackWindow::Stops(500, 8000)) << "played on past its buffer";
  server.SetMode(streaming::ComebackServer::Mode::OnAir);
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 10'000));
  EXPECT_TRUE(WaitFor([] { return Engine("speed") < 1.0; }, 5'000)) << "no buffer built anew";
}

}  // namespace
