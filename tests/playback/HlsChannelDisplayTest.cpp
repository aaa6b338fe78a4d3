#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/DialogWatcher.h"
#include "support/ReturnScheduleScope.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/StreamServers.h"

namespace {

using namespace std::chrono_literals;
using streaming::Clock;
using streaming::HlsServer;

constexpr int kPictureMs = 10000;
// The channel's segments last a second: a refresh comes no sooner than half of that after the
// fetch before it, less what the two requests' timing on the server may differ by.
constexpr auto kShortestRefresh = 400ms;

bool PictureShows(PlaybackWindow& window) {
  return WaitFor([&] { return picturecheck::ShowsTestPattern(window.VideoArea()); }, kPictureMs);
}

// The times the server was asked for the channel's playlist.
std::vector<Clock::time_point> PlaylistFetches(const HlsServer& server, const QString& channel) {
  std::vector<Clock::time_point> times;
  for (const HlsServer::Request& request : server.Requests()) {
    if (request.playlist && request.channel == channel) times.push_back(request.when);
  }
  return times;
}

class HlsChannelTest : public testing::Test {
 protected:
  HlsServer server_{1, 0};
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

// The look's fetch of the playlist is the one the channel plays from: every later one is a
// refresh, whether the address names a playlist or not.
TEST_F(HlsChannelTest, AColdSwitchFetchesThePlaylistOnceAndPlaysOnAsLive) {
  for (const bool suffix : {true, false}) {
    const QString channel = suffix ? "named" : "bare";
    window_.Choose("HLS", server_.ChannelUrl(channel, suffix));
    ASSERT_TRUE(PictureShows(window_)) << channel.toStdString();
    EXPECT_TRUE(PlaybackWindow::Advances(3.0, 8000)) << "segments keep coming";

    const std::vector<Clock::time_point> fetches = PlaylistFetches(server_, channel);
    ASSERT_GE(fetches.size(), 2U) << "refreshed as it plays";
    for (std::size_t i = 1; i < fetches.size(); ++i)
      EXPECT_GE(fetches[i] - fetches[i - 1], kShortestRefresh) << channel.toStdString() << " " << i;
  }
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(HlsChannelTest, APlaylistThatGoesAwayEndsTheStreamAndTheReconnectionBringsItBack) {
  const ReturnScheduleScope schedule({{0ms, 100ms, 200ms, 400ms, 800ms, 1000ms}, 1s});
  window_.Choose("HLS", server_.Url());
  ASSERT_TRUE(PictureShows(window_));
  ASSERT_TRUE(PlaybackWindow::Advances(1.0, 5000));

  server_.SetPlaylistGone(true);
  EXPECT_TRUE(PlaybackWindow::Stops(1000, 20000)) << "the stream ends";
  server_.SetPlaylistGone(false);
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 10000)) << "the channel comes back";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

}  // namespace
