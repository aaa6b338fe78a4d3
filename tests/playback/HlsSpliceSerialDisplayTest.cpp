#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <algorithm>

#include "support/DialogWatcher.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/SplicedHlsChannel.h"
#include "support/streaming/TestMedia.h"

namespace {

using streaming::SplicedHlsChannel;

constexpr int kPictureMs = 10000;
// The first recording has this many segments still to come when the channel is chosen.
constexpr int kFirstLeft = 4;
const QColor kBlue(0x20, 0x50, 0xc0);
// An engine that starts its playback again at the jump goes back to the new part's own time
// and stands still there for 0.4 s and more; a segment boundary costs a frame (40 ms), and the
// change of picture size more on a loaded machine.
constexpr qint64 kLongestStopMs = 600;
// The position may step back by less as the sound's clock takes over from the picture's.
constexpr double kLongestStepBack = 0.1;

// The longest time the position stood still, and its longest step back, over the passes of
// the waits it watched.
class StillWatch {
 public:
  void Look() {
    const double now = PlaybackWindow::Position();
    if (since_.isValid() && now >= 0) stepBack_ = std::max(stepBack_, last_ - now);
    if (now != last_ || !since_.isValid()) {
      last_ = now;
      since_.start();
    }
    if (since_.elapsed() > longestMs_) {
      longestMs_ = since_.elapsed();
      longestAt_ = last_;
    }
  }
  qint64 LongestMs() const { return longestMs_; }
  double LongestAt() const { return longestAt_; }
  double LongestStepBack() const { return stepBack_; }

 private:
  double last_ = -2;
  QElapsedTimer since_;
  qint64 longestMs_ = 0;
  double longestAt_ = -2;
  double stepBack_ = 0;
};

struct Splice {
  const char* name;
  QString secondSize;  // of the second recording's picture; the first is 320x240
};

void PrintTo(const Splice& splice, std::ostream* os) { *os << splice.name; }

class HlsSpliceTest : public testing::TestWithParam<Splice> {
 protected:
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

// Run alone: what the screen shows at the window's place is told by colour, and the stops are
// timed. An advert spliced in or an encoder restarted: the time stamps start again lower, and the
// picture may change its size.
TEST_P(HlsSpliceTest, TheChannelPlaysOnAcrossADiscontinuity) {
  const SplicedHlsChannel channel(
      testmedia::HlsSegments(testmedia::TransportStreamClip()),
      testmedia::HlsSegments(testmedia::PlainColourClip(GetParam().secondSize)), kFirstLeft);
  window_.Choose("HLS", channel.Url());
  ASSERT_TRUE(
      WaitFor([&] { return picturecheck::ShowsTestPattern(window_.VideoArea()); }, kPictureMs));

  // The stops of the start are not the splice's.
  ASSERT_TRUE(PlaybackWindow::Advances(1.0, kPictureMs));
  StillWatch before;
  ASSERT_TRUE(WaitFor(
      [&] {
        before.Look();
        return picturecheck::ShowsPlainColour(window_.VideoArea(), kBlue);
      },
      kPictureMs))
      << "the second recording shows; at " << PlaybackWindow::Position() << " s, still for "
      << before.LongestMs() << " ms at most";
  // The stop may come as the new part's first picture shows, or soon after, as the sound
  // catches up.
  StillWatch after;
  const double spliced = PlaybackWindow::Position();
  EXPECT_TRUE(WaitFor(
      [&] {
        after.Look();
        return PlaybackWindow::Position() >= spliced + 3.0;
      },
      5000))
      << "and plays on";
  EXPECT_LE(before.LongestMs(), kLongestStopMs) << "at " << before.LongestAt() << " s";
  EXPECT_LE(after.LongestMs(), kLongestStopMs) << "at " << after.LongestAt() << " s";
  EXPECT_LE(std::max(before.LongestStepBack(), after.LongestStepBack()), kLongestStepBack)
      << "the position goes on from the first recording's";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Splices, HlsSpliceTest,
                         testing::Values(Splice{"TimeStampsStartAgain", "320x240"},
                                         Splice{"AnotherPictureSize", "1280x720"}),
                         [](const testing::TestParamInfo<Splice>& info) {
                           return info.param.name;
                         });

}  // namespace
