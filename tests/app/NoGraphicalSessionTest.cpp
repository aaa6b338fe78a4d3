/*
 * Runs the built program as a separate process under a controlled environment and checks how it
 * decides whether it can show a window. Without a session it must print one line and exit with 1;
 * with a window system named by variable or argument, the decision passes to Qt. Both groups feed
 * their cases through EfirWithoutSession, which prepares the environment before the process
 * starts. The last test removes the variables from the test process itself and runs a copy to a
 * normal end.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <optional>
#include <vector>

#include "support/EfirCopy.h"
#include "support/TempFolder.h"

namespace {

// Compared with the whole of standard error, newline included, so one extra warning fails the
// test.
const QByteArray kNoSessionLine =
    "efir: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";

// An empty value still sets the variable, which is not the same as leaving it out.
struct Variable {
  const char* name;
  const char* value;
};

// The name becomes the end of the test's name, so it must be unique within its suite.
struct SessionCase {
  const char* name;
  std::vector<Variable> environment;
  QStringList arguments;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const SessionCase& testCase, std::ostream* out) { *out << testCase.name; }

// The built program, run with no window system in its environment but what the case sets.
class EfirWithoutSession {
 public:
  // Removal comes before insertion, so the case's values win over inherited ones; the other way
  // round would delete what the case had just set.
  explicit EfirWithoutSession(const SessionCase& testCase) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(name));
    for (const Variable& variable : testCase.environment)
      environment.insert(QString::fromLatin1(variable.name), QString::fromLatin1(variable.value));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(EFIR_EXECUTABLE), testCase.arguments);
  }
  // Reached with the process still running when a wait timed out; the wait after kill keeps
  // QProcess from being destroyed around a live child.
  ~EfirWithoutSession() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }
  EfirWithoutSession(const EfirWithoutSession&) = delete;
  EfirWithoutSession& operator=(const EfirWithoutSession&) = delete;

  // Call it once: waitForFinished gives false on a timeout and also for a process that has already
  // finished.
  bool Ended() { return process_.waitForFinished(30'000); }
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
};

class NoGraphicalSessionTest : public testing::TestWithParam<SessionCase> {};

TEST_P(NoGraphicalSessionTest, SaysSoInOneLineAndExitsWithOne) {
  EfirWithoutSession efir(GetParam());
  ASSERT_TRUE(efir.Ended());
  // A normal exit with 1 is the program's own decision, while an abort would show as CrashExit.
  EXPECT_EQ(efir.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(efir.Process().exitCode(), 1);
  EXPECT_EQ(efir.Process().readAllStandardError(), kNoSessionLine);
  EXPECT_TRUE(efir.Process().readAllStandardOutput().isEmpty());
}

// Empty variables count as unset, and "platform" without a dash or "-displays" with an extra
// letter must not pass for Qt's options.
INSTANTIATE_TEST_SUITE_P(
    Sessions, NoGraphicalSessionTest,
    testing::Values(SessionCase{"NeitherSet", {}, {}},
                    SessionCase{"BothEmpty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}},
                    SessionCase{"PlatformEmpty", {{"QT_QPA_PLATFORM", ""}}, {}},
                    SessionCase{"ArgumentsThatAreNotQts", {}, {"platform", "-displays"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window system the user names is left to Qt, which gives up on one that is not there with
// its own abort: the check has not stood in its way.
class ChosenWindowSystemTest : public testing::TestWithParam<SessionCase> {};

TEST_P(ChosenWindowSystemTest, IsLeftToQt) {
  EfirWithoutSession efir(GetParam());
  ASSERT_TRUE(efir.Ended());
  EXPECT_EQ(efir.Process().exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(efir.Process().readAllStandardError().contains("no graphical session"));
}

// The choice may come from the variable or from an argument with one or two dashes, its value
// following as a separate argument.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChosenWindowSystemTest,
    testing::Values(SessionCase{"PlatformVariable", {{"QT_QPA_PLATFORM", "efir-none"}}, {}},
                    SessionCase{"PlatformArgument", {}, {"-platform", "efir-none"}},
                    SessionCase{"PlatformArgumentTwoDashes", {}, {"--platform", "efir-none"}},
                    SessionCase{"DisplayArgument", {}, {"-display", ":efir-none"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets an environment variable, or removes it, for one test.
class ScopedVariable {
 public:
  // Removes the variable at once. saved_ stays empty if it was not set, so the destructor then
  // leaves it unset; a variable set to nothing is saved and put back as such.
  explicit ScopedVariable(const char* name) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    qunsetenv(name);
  }
  ~ScopedVariable() {
    if (saved_) qputenv(name_, *saved_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> saved_;
};

// The offscreen platform, chosen on purpose, needs no session: the program runs and closes.
TEST(NoGraphicalSessionOffscreenTest, RunsAndClosesAsUsual) {
  // Both stand before the copy, so the variables are gone when it starts and come back only after
  // it is destroyed.
  const ScopedVariable display("DISPLAY");
  const ScopedVariable wayland("WAYLAND_DISPLAY");
  TempFolder folder;
  EfirCopy efir(folder.Path());
  ASSERT_TRUE(efir.Start()) << efir.ErrorOutput().toStdString();
  efir.Signal(SIGTERM);
  ASSERT_TRUE(efir.WaitForEnd());
  EXPECT_TRUE(efir.EndedNormally());
  EXPECT_EQ(efir.ExitCode(), 0) << efir.ErrorOutput().toStdString();
}

}  // namespace
