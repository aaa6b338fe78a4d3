#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QSet>
#include <functional>
#include <optional>

#include "ReconnectFixture.h"
#include "support/ReturnScheduleScope.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using namespace std::chrono_literals;
using streaming::ComebackServer;
using Mode = streaming::ComebackServer::Mode;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How many colours `image` has: a picture has many, a blank area one or two.
int Colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

// The schedule of attempts a tenth as long as the users', for the cases that only need its
// order; one case keeps the real one.
const ReturnSchedule kCompressed{{0ms, 100ms, 200ms, 400ms, 800ms, 1000ms}, 1s};

TEST_F(ReconnectTest, ServerGoneForGoodIsTriedCalmlyUntilTheChannelIsReleased) {
  server_.SetMode(Mode::HangingUp);
  const int connectionsBefore = server_.Connections();
  const double processorBefore = ProcessorSeconds();
  QTest::qWait(2'000);
  const QImage lastPicture = Picture(window_.Form());
  QTest::qWait(28'000);

  // Attempts at once, after 1, 2, 4 and 8 s, then every 10 s: six in the 30 s.
  const int attempts = server_.Connections() - connectionsBefore;
  EXPECT_GE(attempts, 5);
  EXPECT_LE(attempts, 7);
  EXPECT_LT(ProcessorSeconds() - processorBefore, 3.0) << "the retries keep the processor busy";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
  EXPECT_TRUE(window_.ShowsPicture());
  EXPECT_GE(Colours(lastPicture), 4);
  EXPECT_EQ(Picture(window_.Form()), lastPicture) << "the last picture stays";

  window_.Choose("", "");
  const int connectionsAtRelease = server_.Connections();
  QTest::qWait(11'000);  // longer than the longest pause between attempts
  EXPECT_EQ(server_.Connections(), connectionsAtRelease);
}

// How a channel being tried again stops being the current one.
struct Ending {
  const char* label;
  std::function<void(std::optional<PlaybackWindow>& window)> end;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.label; }

class ReconnectEndTest : public testing::TestWithParam<Ending> {
 protected:
  ReturnScheduleScope schedule_{kCompressed};
  ComebackServer server_{testmedia::TransportStreamClip()};
  std::optional<PlaybackWindow> window_{std::in_place};
};

TEST_P(ReconnectEndTest, StopsTheAttemptsAtOnce) {
  window_->Choose("Канал", server_.Url());
  ASSERT_TRUE(PictureMoves(window_->Form(), 8000));
  server_.SetMode(Mode::HangingUp);
  const int connectionsBefore = server_.Connections();
  ASSERT_TRUE(WaitFor([&] { return server_.Connections() >= connectionsBefore + 2; }, 5000));

  GetParam().end(window_);
  const int connectionsAtEnd = server_.Connections();
  QTest::qWait(1'500);  // longer than the longest pause between attempts
  EXPECT_EQ(server_.Connections(), connectionsAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ReconnectEndTest,
    testing::Values(Ending{"another_channel_chosen",
                           [](std::optional<PlaybackWindow>& window) {
                             window->Choose("Файл", testmedia::TransportStreamClip());
                           }},
                    Ending{"program_ends",
                           [](std::optional<PlaybackWindow>& window) { window.reset(); }}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.label; });

}  // namespace
