// Whatever the session bus does, the program starts and ends as usual, and starts no bus of its
// own: the window system library's accessibility bridge calls the bus while the first window is
// made, and libdbus waits for the answer without a bound.

#include <gtest/gtest.h>

#include <csignal>

#include "support/EfirOnDisplay.h"
#include "support/SilentSessionBus.h"
#include "support/TempFolder.h"

namespace {

// Past the usual times (a fraction of a second), short of libdbus's own 25 s for an answer.
constexpr int kGuardMilliseconds = 10'000;

class SessionBusStartTest : protected EfirOnDisplay {
 protected:
  // Starts the copy, waits for its window and ends it with SIGTERM, as the desktop does.
  void RunAndEnd() {
    ASSERT_FALSE(server_.Name().isEmpty());
    ASSERT_TRUE(efir_.Start());
    EXPECT_TRUE(display_.WaitForMainWindow(efir_.ProcessId(), kGuardMilliseconds));
    efir_.Signal(SIGTERM);
    ASSERT_TRUE(efir_.WaitForEnd(kGuardMilliseconds));
    EXPECT_TRUE(efir_.EndedNormally());
    EXPECT_EQ(efir_.ExitCode(), 0);
  }

  TempFolder busFolder_;
};

class SilentBusTest : public testing::TestWithParam<SilentSessionBus::Answers>,
                      protected SessionBusStartTest {};

TEST_P(SilentBusTest, ShowsTheWindowAndEndsAsUsual) {
  const SilentSessionBus bus(busFolder_.Path(), GetParam());
  efir_.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  RunAndEnd();
  EXPECT_GE(bus.Accepted(), 1) << "the bus was tried";
}

INSTANTIATE_TEST_SUITE_P(Buses, SilentBusTest,
                         testing::Values(SilentSessionBus::Answers::Nothing,
                                         SilentSessionBus::Answers::AuthenticationOnly),
                         [](const testing::TestParamInfo<SilentSessionBus::Answers>& info) {
                           return info.param == SilentSessionBus::Answers::Nothing
                                      ? "SaysNothing"
                                      : "SilentOnceItLetsTheProgramIn";
                         });

class NoSessionBusTest : public testing::Test, protected SessionBusStartTest {};

// libdbus, asked for a bus where none is named, starts one for the X display (dbus-launch),
// which outlives the program.
TEST_F(NoSessionBusTest, StartsNoBusForTheDisplay) {
  efir_.UnsetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  // No bus of the user's in the runtime folder, and dbus-launch's notes kept in a home of the
  // test's own.
  efir_.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), busFolder_.Path());
  efir_.SetEnvironment(QStringLiteral("HOME"), busFolder_.Path());
  RunAndEnd();
  const std::optional<long long> bus = display_.SessionBusStartedForTheDisplay();
  if (bus && *bus > 0) ::kill(static_cast<pid_t>(*bus), SIGTERM);  // what the copy left
  EXPECT_FALSE(bus) << "a bus was started for the display";
}

}  // namespace
