// The screen-saver hold never waits for the session bus: a bus that takes the connection and
// never answers holds up neither a hold nor its release.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "support/SilentSessionBus.h"
#include "support/TempFolder.h"

namespace {

TEST(ScreenSaverBusTest, HoldsAndReleasesDoNotWaitForABusThatNeverAnswers) {
  // The code under test must not have reached a bus yet.
  const TempFolder folder;
  const SilentSessionBus bus(folder.Path(), SilentSessionBus::Answers::Nothing);
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
  QElapsedTimer calls;
  qint64 longest = 0;
  for (int change = 0; change < 3; ++change) {
    calls.start();
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(QStringLiteral("Просмотр канала"));
    inhibitor->Hold();
    longest = std::max(longest, calls.elapsed());
    // The GUI thread runs on while the bus is being reached.
    const QDeadlineTimer deadline(5000);
    while (bus.Accepted() == 0 && !deadline.hasExpired()) QTest::qWait(10);
    ASSERT_GT(bus.Accepted(), 0);
    calls.start();
    inhibitor->Release();
    inhibitor.reset();
    longest = std::max(longest, calls.elapsed());
  }
  EXPECT_LT(longest, 100);
}

}  // namespace
