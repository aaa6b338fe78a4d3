/*
 * Checks that playing a picture takes one screen saver hold, and that the hold is given back when
 * the picture goes. The parameterised test waits for the picture and the hold, runs the case's
 * stop step, then compares the service's whole record of calls. A separate test plays with no
 * session bus, where playback has to work all the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/ScreenSaverService.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

const QStringList kHeldAndLetGo{"Inhibit", "UnInhibit"};

// A channel's picture plays, and then stops playing in one of the ways a picture stops.
struct PictureStop {
  const char* label;
  QString (*clip)();
  std::function<void(std::optional<PlaybackWindow>& window)> stop;
};

void PrintTo(const PictureStop& stop, std::ostream* out) { *out << stop.label; }

class ScreenSaverTest : public testing::TestWithParam<PictureStop> {
 protected:
  // Declared before the window, so it is there when the window is built and outlives it. The
  // window is optional so that a case can destroy it mid-test while the calls are still being
  // recorded.
  ScreenSaverService service_;
  std::optional<PlaybackWindow> window_{std::in_place};
};

TEST_P(ScreenSaverTest, HoldsTheScreenSaverOffWhileThePictureMovesOn) {
  window_->Choose("Канал", GetParam().clip());
  ASSERT_TRUE(WaitFor([&] { return window_->ShowsPicture(); }, 8000));
  ASSERT_TRUE(WaitFor([&] { return service_.Held() == 1; }, 5000))
      << service_.Calls().join(" ").toStdString();

  // For "stream_ends" this does nothing: the short clip runs out by itself within the wait below.
  GetParam().stop(window_);
  EXPECT_TRUE(WaitFor([&] { return service_.Held() == 0; }, 8000));
  QTest::qWait(500);  // no second hold comes after
  // The full list also catches a hold taken twice and released twice, which a final count of 0
  // would hide.
  EXPECT_EQ(service_.Calls(), kHeldAndLetGo);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ScreenSaverTest,
    testing::Values(
        PictureStop{"stream_ends", testmedia::ShortClip, [](std::optional<PlaybackWindow>&) {}},
        PictureStop{"channel_released", testmedia::TransportStreamClip,
                    [](std::optional<PlaybackWindow>& window) { window->Choose("", ""); }},
        PictureStop{"sound_only_channel_chosen", testmedia::TransportStreamClip,
                    [](std::optional<PlaybackWindow>& window) {
                      window->Choose("Радио", testmedia::AudioOnlyClip());
                      // Sound must really be playing, so that the release is seen with a stream
                      // still running.
                      ASSERT_TRUE(PlaybackWindow::Advances(1.0, 8000));
                    }},
        PictureStop{"program_ends", testmedia::TransportStreamClip,
                    [](std::optional<PlaybackWindow>& window) { window.reset(); }}),
    [](const testing::TestParamInfo<PictureStop>& info) { return info.param.label; });

TEST(ScreenSaverWithoutBusTest, PlaysAsUsual) {
  // Comes before the window is built, so that the window never finds a bus.
  UseNoSessionBus();
  PlaybackWindow window;
  window.Choose("Канал", testmedia::TransportStreamClip());
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 8000));
  EXPECT_TRUE(WaitFor([&] { return window.ShowsPicture(); }, 5000));
  window.Choose("", "");
  EXPECT_FALSE(MediaControl);
}

}  // namespace
