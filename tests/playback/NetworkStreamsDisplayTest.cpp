#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/DialogWatcher.h"
#include "support/streaming/ChannelWindow.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

// A server that runs while the test uses its address.
struct Served {
  std::shared_ptr<void> server;
  QString address;
};

template <class Server>
Served Serve(const QString& clip) {
  auto server = std::make_shared<Server>(clip);
  return {server, server->Url()};
}

struct NetworkStream {
  const char* label;
  std::function<Served()> serve;
};

void PrintTo(const NetworkStream& stream, std::ostream* out) { *out << stream.label; }

class NetworkStreamsTest : public testing::TestWithParam<NetworkStream> {};

TEST_P(NetworkStreamsTest, PlaysInTheVideoAreaUnderTheChannelsName) {
  const Served served = GetParam().serve();
  DialogWatcher dialogs;
  ChannelWindow window;

  window.Choose("Первый канал", served.address);

  EXPECT_EQ(window.Form().Caption(), "Первый канал");
  ASSERT_TRUE(MediaControl) << "the stream opened";
  ASSERT_TRUE(WaitFor(ChannelWindow::ShowsPicture, 10000));
  EXPECT_TRUE(ChannelWindow::Advances(1.5, 5000)) << "position at " << ChannelWindow::Position();
  QImage shown;
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = window.VideoArea();
        return picturecheck::ShowsTestPattern(shown);
      },
      5000));
  shown.save(QString(EFIR_TEST_BINARY_DIR "/stream-%1.png").arg(GetParam().label));
  EXPECT_TRUE(dialogs.Dialogs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, NetworkStreamsTest,
    testing::Values(
        NetworkStream{
            "http",
            [] { return Serve<streaming::LiveTsServer>(testmedia::TransportStreamClip()); }},
        NetworkStream{"mms", [] { return Serve<streaming::MmsServer>(testmedia::AsfClip()); }}),
    [](const testing::TestParamInfo<NetworkStream>& info) { return info.param.label; });

}  // namespace
