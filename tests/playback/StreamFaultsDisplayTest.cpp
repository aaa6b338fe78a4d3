#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fcntl.h>
#include <QElapsedTimer>
#include <array>

#include "support/DialogWatcher.h"
#include "support/ReturnScheduleScope.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ServedChannel.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using namespace std::chrono_literals;
using streaming::Serve;
using streaming::Served;
using streaming::ServedCase;

// Longer than any open takes, however loaded the machine: past it, the window hangs.
constexpr qint64 kHung = 120'000;

QStringList MessagesSeen(const DialogWatcher& dialogs) {
  QStringList texts;
  for (const DialogWatcher::Seen& seen : dialogs.Dialogs()) texts << seen.texts;
  return texts;
}

// Servers that never give a stream to play: the connection fails, and says so.
class StreamConnectFailureTest : public streaming::ServedChannelTest {};

TEST_P(StreamConnectFailureTest, SaysTheConnectionFailedWithinBoundedTime) {
  QElapsedTimer timer;
  timer.start();
  window_.Choose("Недоступный канал", served_.address);
  const qint64 waited = timer.elapsed();

  // A guard against a hang only, far past the open's own deadline so that no load reaches it;
  // the time it takes is measured by the zap benchmark's run.
  EXPECT_LT(waited, kHung);
  RecordProperty("milliseconds", static_cast<int>(waited));
  EXPECT_EQ(MessagesSeen(dialogs_), QStringList{"Ошибка подключения."});
  EXPECT_EQ(window_.Form().Caption(), "Недоступный канал");
  EXPECT_TRUE(GraphBuilder);
  EXPECT_FALSE(MediaControl);
  EXPECT_FALSE(VideoWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, StreamConnectFailureTest,
    testing::Values(ServedCase{"closed_port", [] { return Serve<streaming::ClosedPort>(); }},
                    ServedCase{"stalled_server", [] { return Serve<streaming::StalledServer>(); }},
                    ServedCase{"unresolvable_name",
                               [] {
                                 return Served{nullptr, streaming::UnresolvableUrl()};
                               }},
                    // Nothing in it can be played, so nothing could be rendered.
                    ServedCase{"garbage_from_the_start",
                               [] { return Serve<streaming::GarbageServer>(); }}),
    streaming::ServedCaseName);

// Servers that stream and then break: the stream has played, so nothing is reported. Each of
// their connections plays and breaks again, so the first attempt to bring the channel back
// waits here, for the stream to be seen standing still.
class StreamBreakTest : public streaming::ServedChannelTest {
 protected:
  ReturnScheduleScope schedule_{{{std::chrono::seconds(4)}, std::chrono::seconds(10)}};
};

TEST_P(StreamBreakTest, KeepsTheWindowWithoutAMessage) {
  window_.Choose("Канал", served_.address);
  ASSERT_TRUE(MediaControl);
  ASSERT_TRUE(WaitFor([&] { return window_.ShowsPicture(); }, 8000));
  ASSERT_TRUE(PlaybackWindow::Stops(1000, 8000)) << "the player noticed the break";

  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
  EXPECT_TRUE(MediaControl) << "the graph stays as it was";
  EXPECT_TRUE(window_.ShowsPicture()) << "the last picture stays";
  ASSERT_TRUE(window_.ResizeBy(QSize(40, 30)));
  EXPECT_TRUE(window_.ShowsPicture());
}

INSTANTIATE_TEST_SUITE_P(Loopback, StreamBreakTest,
                         testing::Values(ServedCase{"server_dies",
                                                    [] {
                                                      return Serve<streaming::DyingServer>(
                                                          testmedia::TransportStreamClip(), 1500ms,
                                                          streaming::DyingServer::Death::Hangup);
                                                    }},
                                         ServedCase{"garbage_mid_stream",
                                                    [] {
                                                      return Serve<streaming::DyingServer>(
                                                          testmedia::TransportStreamClip(), 1500ms,
                                                          streaming::DyingServer::Death::Garbage);
                                                    }}),
                         streaming::ServedCaseName);

// The engine's descriptor sources would read or close one of the program's own files: here a
// pipe of the test's, holding bytes the engine would take.
class DescriptorAddressTest : public testing::TestWithParam<const char*> {
 protected:
  DescriptorAddressTest() {
    if (::pipe2(pipe_.data(), O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (::write(pipe_[1], "#EXTM3U\n", 8) != 8) throw std::runtime_error("pipe not written");
  }
  ~DescriptorAddressTest() override {
    for (const int end : pipe_) ::close(end);
  }

  int BytesWaiting() const {
    int bytes = -1;
    return ::ioctl(pipe_[0], FIONREAD, &bytes) == 0 ? bytes : -1;
  }

  std::array<int, 2> pipe_{-1, -1};
  PlaybackWindow window_;
  DialogWatcher dialogs_;
};

TEST_P(DescriptorAddressTest, IsRefusedWithTheConnectionMessage) {
  window_.Choose("Канал", QString::fromLatin1(GetParam()).arg(pipe_[0]));

  EXPECT_EQ(MessagesSeen(dialogs_), QStringList{"Ошибка подключения."});
  EXPECT_FALSE(MediaControl);
  EXPECT_NE(::fcntl(pipe_[0], F_GETFD), -1) << "the descriptor is still open";
  EXPECT_EQ(BytesWaiting(), 8) << "nothing was read from it";
}

INSTANTIATE_TEST_SUITE_P(Addresses, DescriptorAddressTest,
                         testing::Values("fd://%1", "fdclose://%1", "FdClose://%1",
                                         "fd://%1|User-Agent=efir", "slice://0-100@fd://%1",
                                         "edl://fdclose://%1", "lavf://pipe:%1",
                                         "ffmpeg://cache:pipe:%1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::to_string(info.index);
                         });

}  // namespace
