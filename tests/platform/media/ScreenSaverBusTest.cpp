// The screen-saver hold never waits for the session bus: a bus that takes the connection and
// never answers holds up neither a hold nor its release.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "support/ScreenSaverService.h"

namespace {

TEST(ScreenSaverBusTest, HoldsAndReleasesDoNotWaitForABusThatNeverAnswers) {
  const SilentSessionBus bus;
  QElapsedTimer calls;
  qint64 longest = 0;
  for (int change = 0; change < 3; ++change) {
    calls.start();
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(QStringLiteral("Просмотр канала"));
    inhibitor->Hold();
    longest = std::max(longest, calls.elapsed());
    // The GUI thread runs on while the bus is being reached.
    const QDeadlineTimer deadline(5000);
    while (bus.Connections() == 0 && !deadline.hasExpired()) QTest::qWait(10);
    ASSERT_GT(bus.Connections(), 0);
    calls.start();
    inhibitor->Release();
    inhibitor.reset();
    longest = std::max(longest, calls.elapsed());
  }
  EXPECT_LT(longest, 100);
}

}  // namespace
