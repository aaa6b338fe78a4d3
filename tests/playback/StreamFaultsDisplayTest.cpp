#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "support/DialogWatcher.h"
#include "support/streaming/ChannelWindow.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using namespace std::chrono_literals;

// A server that runs while the test uses its address (none for a name that cannot resolve).
struct Served {
  std::shared_ptr<void> server;
  QString address;
};

template <class Server, class... Arguments>
Served Serve(Arguments... arguments) {
  auto server = std::make_shared<Server>(arguments...);
  return {server, server->Url()};
}

struct Fault {
  const char* label;
  std::function<Served()> serve;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.label; }

std::string FaultName(const testing::TestParamInfo<Fault>& info) { return info.param.label; }

QStringList MessagesSeen(const DialogWatcher& dialogs) {
  QStringList texts;
  for (const DialogWatcher::Seen& seen : dialogs.Dialogs()) texts << seen.texts;
  return texts;
}

// Servers that never give a stream to play: the connection fails, and says so.
class StreamConnectFailureTest : public testing::TestWithParam<Fault> {};

TEST_P(StreamConnectFailureTest, SaysTheConnectionFailedWithinBoundedTime) {
  const Served served = GetParam().serve();
  DialogWatcher dialogs;
  ChannelWindow window;

  QElapsedTimer timer;
  timer.start();
  window.Choose("Недоступный канал", served.address);
  const qint64 waited = timer.elapsed();

  // A guard against a hang only; the time it takes is measured by the zap benchmark's run.
  EXPECT_LT(waited, 20000);
  RecordProperty("milliseconds", static_cast<int>(waited));
  EXPECT_EQ(MessagesSeen(dialogs), QStringList{"Ошибка подключения."});
  EXPECT_EQ(window.Form().Caption(), "Недоступный канал");
  EXPECT_TRUE(GraphBuilder);
  EXPECT_FALSE(MediaControl);
  EXPECT_FALSE(VideoWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, StreamConnectFailureTest,
    testing::Values(Fault{"closed_port", [] { return Serve<streaming::ClosedPort>(); }},
                    Fault{"stalled_server", [] { return Serve<streaming::StalledServer>(); }},
                    Fault{"unresolvable_name",
                          [] {
                            return Served{nullptr, streaming::UnresolvableUrl()};
                          }},
                    // Nothing in it can be played, so nothing could be rendered.
                    Fault{"garbage_from_the_start",
                          [] { return Serve<streaming::GarbageServer>(); }}),
    FaultName);

// Servers that stream and then break: the stream has played, so nothing is reported.
class StreamBreakTest : public testing::TestWithParam<Fault> {};

TEST_P(StreamBreakTest, KeepsTheWindowWithoutAMessage) {
  const Served served = GetParam().serve();
  DialogWatcher dialogs;
  ChannelWindow window;

  window.Choose("Канал", served.address);
  ASSERT_TRUE(MediaControl);
  ASSERT_TRUE(WaitFor(ChannelWindow::ShowsPicture, 8000));
  QTest::qWait(4000);  // past the break, with time for the player to notice it

  EXPECT_TRUE(dialogs.Dialogs().isEmpty());
  EXPECT_TRUE(MediaControl) << "the graph stays as it was";
  EXPECT_TRUE(ChannelWindow::ShowsPicture()) << "the last picture stays";
  window.Form().resize(window.Form().width() + 40, window.Form().height() + 30);
  QTest::qWait(100);
  EXPECT_TRUE(ChannelWindow::ShowsPicture());
}

INSTANTIATE_TEST_SUITE_P(Loopback, StreamBreakTest,
                         testing::Values(Fault{"server_dies",
                                               [] {
                                                 return Serve<streaming::DyingServer>(
                                                     testmedia::TransportStreamClip(), 1500ms,
                                                     streaming::DyingServer::Death::Hangup);
                                               }},
                                         Fault{"garbage_mid_stream",
                                               [] {
                                                 return Serve<streaming::DyingServer>(
                                                     testmedia::TransportStreamClip(), 1500ms,
                                                     streaming::DyingServer::Death::Garbage);
                                               }}),
                         FaultName);

}  // namespace
