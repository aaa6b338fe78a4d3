/*
 * Checks two functions that settle which session bus a program uses: one tells whether an address
 * leads to a bus that answers, the other changes DBUS_SESSION_BUS_ADDRESS when the named bus is
 * missing or silent. A table drives the first, and its entries build their addresses from real,
 * silent or absent buses inside the test body. The second is run by setting two environment
 * variables, calling it and reading the address back. Buses live in temporary folders and stop
 * with the objects that own them, so those objects must outlive the call under test.
 */
#include "platform/desktop/SessionBusAtStart.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/SilentSessionBus.h"
#include "support/TempFolder.h"

namespace {

// A real bus, a dbus-daemon of the test's own listening at "bus" in a folder.
class RunningBus {
 public:
  explicit RunningBus(const QString& folder) {
    // With --nofork the daemon stays a direct child, so kill() in the destructor reaches it.
    // --print-address=1 sends the address to standard output, where readLine() picks it up.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:path=%1/bus").arg(folder)});
    // Output may arrive in pieces, so this waits for a whole line. It also ends when nothing comes
    // for ten seconds or the process stops, which leaves the address empty and makes the
    // constructor throw.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
    }
    address_ = daemon_.readLine().trimmed();
    if (address_.isEmpty()) throw std::runtime_error("dbus-daemon did not start");
  }
  ~RunningBus() {
    daemon_.kill();
    daemon_.waitForFinished();
  }
  RunningBus(const RunningBus&) = delete;
  RunningBus& operator=(const RunningBus&) = delete;

  QByteArray Address() const { return address_; }

 private:
  QProcess daemon_;
  QByteArray address_;
};

// What a case's address names: buses in folders of its own.
class Buses {
 public:
  QByteArray Running() { return running_.emplace(folder(0)).Address(); }
  QByteArray Silent(SilentSessionBus::Answers answers) {
    return silent_.emplace(folder(1), answers).Address().toLocal8Bit();
  }
  QByteArray Missing() const { return "unix:path=" + folder(2).toLocal8Bit() + "/bus"; }

 private:
  QString folder(int index) const { return folders_[index].Path(); }

  // Declared before the buses and therefore destroyed after them, so a folder is still there while
  // the bus listening in it shuts down.
  TempFolder folders_[3];
  std::optional<RunningBus> running_;
  std::optional<SilentSessionBus> silent_;
};

struct BusCase {
  const char* label;
  // A function, not a finished address, so that a bus is started only when its own case runs and
  // not while the table is being built.
  std::function<QByteArray(Buses&)> address;
  bool answers;
};

void PrintTo(const BusCase& c, std::ostream* os) { *os << c.label; }

class SessionBusAnswersTest : public testing::TestWithParam<BusCase> {};

TEST_P(SessionBusAnswersTest, TellsABusThatAnswersFromOneThatDoesNot) {
  Buses buses;
  const QByteArray address = GetParam().address(buses);
  EXPECT_EQ(SessionBusAnswers(address, QDeadlineTimer(500)), GetParam().answers) << address.data();
}

INSTANTIATE_TEST_SUITE_P(
    Buses, SessionBusAnswersTest,
    testing::Values(
        BusCase{"a_running_bus", [](Buses& b) { return b.Running(); }, true},
        BusCase{"a_bus_that_says_nothing",
                [](Buses& b) { return b.Silent(SilentSessionBus::Answers::Nothing); }, false},
        BusCase{"a_bus_silent_once_it_let_the_client_in",
                [](Buses& b) { return b.Silent(SilentSessionBus::Answers::AuthenticationOnly); },
                false},
        BusCase{"no_bus_at_the_path", [](Buses& b) { return b.Missing(); }, false},
        BusCase{"no_bus_at_the_abstract_name",
                [](Buses&) { return QByteArray("unix:abstract=efir-test-no-such-bus"); }, false},
        BusCase{"the_first_bus_that_takes_the_connection_counts",
                [](Buses& b) { return b.Missing() + ";" + b.Running(); }, true},
        BusCase{"a_silent_bus_after_a_missing_one",
                [](Buses& b) {
                  // A D-Bus address list is separated by ";" and tried in order. The missing bus
                  // comes first, so the verdict has to come from the silent one behind it.
                  return b.Missing() + ";" + b.Silent(SilentSessionBus::Answers::Nothing);
                },
                false},
        BusCase{"another_transport_is_left_to_libdbus",
                [](Buses&) { return QByteArray("tcp:host=127.0.0.1,port=9"); }, true}),
    [](const testing::TestParamInfo<BusCase>& info) { return info.param.label; });

// The variables the choice reads, set for one test and put back afterwards.
class BusEnvironment : public testing::Test {
 protected:
  BusEnvironment()
      : address_(qgetenv("DBUS_SESSION_BUS_ADDRESS")), runtime_(qgetenv("XDG_RUNTIME_DIR")) {}
  ~BusEnvironment() override {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
    qputenv("XDG_RUNTIME_DIR", runtime_);
  }

  // A null address removes the variable, which is different from setting it to an empty value. The
  // result is what the variable holds after the choice.
  static QByteArray ChosenFor(const QByteArray& address, const QString& runtimeFolder) {
    if (address.isNull())
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.toLocal8Bit());
    UseSessionBusOnlyIfItAnswers();
    return qgetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  TempFolder runtime;

 private:
  QByteArray address_;
  QByteArray runtime_;
};

TEST_F(BusEnvironment, ABusThatAnswersIsKept) {
  const TempFolder folder;
  const RunningBus bus(folder.Path());
  EXPECT_EQ(ChosenFor(bus.Address(), runtime.Path()), bus.Address());
}

TEST_F(BusEnvironment, ASilentBusIsSetAside) {
  // The silent bus sits in the fixture's folder while another, empty folder is passed as the
  // runtime folder, so there is no second bus to fall back on.
  const SilentSessionBus bus(runtime.Path(), SilentSessionBus::Answers::AuthenticationOnly);
  const TempFolder noRuntimeBus;
  EXPECT_EQ(ChosenFor(bus.Address().toLocal8Bit(), noRuntimeBus.Path()), "disabled:");
}

TEST_F(BusEnvironment, WithoutANamedBusTheRuntimeFoldersIsTaken) {
  // RunningBus listens at "bus" inside its folder, which is the path expected below. The
  // expectation is built by hand because the address a daemon prints also carries its guid.
  const RunningBus bus(runtime.Path());
  EXPECT_EQ(ChosenFor(QByteArray(), runtime.Path()),
            "unix:path=" + runtime.Path().toLocal8Bit() + "/bus");
}

// libdbus would start a bus for the X display, which outlives the program.
TEST_F(BusEnvironment, WithoutAnyBusNoneIsStarted) {
  EXPECT_EQ(ChosenFor(QByteArray(), runtime.Path()), "disabled:");
}

}  // namespace
