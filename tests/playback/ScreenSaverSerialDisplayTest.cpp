// How long the GUI thread waits on a screen saver that never answers, timed: alone, while no
// other test loads the machine.

#include <gtest/gtest.h>

#include "support/ScreenSaverService.h"
#include "support/TimerGaps.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

// A service that never answers must not hold up the changes of channel, each of which ends a
// hold still on its way. The service comes before the window, which may reach for the bus.
TEST(SilentScreenSaverTest, ChangesOfChannelDoNotWaitForTheScreenSaver) {
  const ScreenSaverService service(ScreenSaverService::Answers::Never);
  PlaybackWindow window;
  const TimerGaps gaps;
  qsizetype asked = 0;
  for (int change = 0; change < 3; ++change) {
    window.Choose("Канал", testmedia::TransportStreamClip());
    ASSERT_TRUE(
        WaitFor([&] { return window.ShowsPicture() && service.Calls().size() > asked; }, 8000))
        << service.Calls().join(' ').toStdString();
    asked = service.Calls().size();
    window.Choose("", "");
  }
  EXPECT_LT(gaps.LongestMilliseconds(), 500);
}

}  // namespace
