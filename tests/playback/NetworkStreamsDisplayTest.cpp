/*
 * Plays a clip from a loopback server, once over HTTP and once over MMS, and follows it from the
 * caption to the test pattern on the screen. The fixture's served_ gives the address, and the
 * checks run from the opened stream to the moving position to the picture.
 */
#include <gtest/gtest.h>

#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ServedChannel.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using streaming::Serve;
using streaming::ServedCase;

class NetworkStreamsTest : public streaming::ServedChannelTest {};

TEST_P(NetworkStreamsTest, PlaysInTheVideoAreaUnderTheChannelsName) {
  window_.Choose("Первый канал", served_.address);

  EXPECT_EQ(window_.Form().Caption(), "Первый канал");
  ASSERT_TRUE(MediaControl) << "the stream opened";
  ASSERT_TRUE(WaitFor([&] { return window_.ShowsPicture(); }, 10000));
  EXPECT_TRUE(PlaybackWindow::Advances(1.5, 5000)) << "position at " << PlaybackWindow::Position();
  // Kept outside the lambda so that the last picture looked at is the one saved, as
  // stream-http.png for instance, even when the pattern never showed.
  QImage shown;
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = window_.VideoArea();
        return picturecheck::ShowsTestPattern(shown);
      },
      5000));
  shown.save(QString(EFIR_TEST_BINARY_DIR "/stream-%1.png").arg(GetParam().label));
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, NetworkStreamsTest,
    testing::Values(
        ServedCase{"http",
                   [] { return Serve<streaming::LiveTsServer>(testmedia::TransportStreamClip()); }},
        ServedCase{"mms", [] { return Serve<streaming::MmsServer>(testmedia::AsfClip()); }}),
    streaming::ServedCaseName);

}  // namespace
