#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <csignal>

#include "platform/forms/BusyScope.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/SessionEnd.h"
#include "support/DialogWatcher.h"

namespace {

// A window whose close handler counts its runs and can be made to fail, watched for the
// session's end.
class WatchedWindow {
 protected:
  WatchedWindow() {
    form_.OnClose = [this](TObject*, TCloseAction&) {
      ++closeRuns_;
      sawEnding_ = SessionEnd::Ending();
      if (failClose_) throw EIniFileException(QStringLiteral("Unable to write to /x/config.ini"));
    };
  }

  // Runs the program's message loop until it ends, at most 10 s; returns its exit code.
  int RunMessageLoop() {
    QTimer guard;
    guard.callOnTimeout([] { QCoreApplication::exit(-1); });
    guard.start(10'000);
    return sessionEnd_.Exec();
  }

  int RaiseInMessageLoop(int signal) {
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    return RunMessageLoop();
  }

  TForm form_;
  SessionEnd sessionEnd_{&form_};
  int closeRuns_ = 0;
  bool sawEnding_ = false;
  bool failClose_ = false;
};

// The window is shown: the program runs.
class SessionEndTest : public testing::TestWithParam<int>, protected WatchedWindow {
 protected:
  SessionEndTest() { form_.show(); }
};

TEST_P(SessionEndTest, SignalClosesWindowAsUserDoesAndEndsLoop) {
  EXPECT_EQ(RaiseInMessageLoop(GetParam()), 0);
  EXPECT_EQ(closeRuns_, 1);
  EXPECT_FALSE(form_.isVisible());
}

TEST_P(SessionEndTest, FailedCloseShowsNoBoxAndStillEndsLoop) {
  DialogWatcher watcher;
  failClose_ = true;
  EXPECT_EQ(RaiseInMessageLoop(GetParam()), 1);
  EXPECT_EQ(closeRuns_, 1);
  EXPECT_TRUE(sawEnding_);
  EXPECT_TRUE(watcher.Dialogs().isEmpty());
}

// A window cannot close while the program waits inside a platform call: the signal is held, and
// carried out with its save as soon as the wait is over.
TEST_P(SessionEndTest, SignalDuringBusyWaitIsCarriedOutAfterIt) {
  int runsDuringWait = -1;
  QTimer::singleShot(0, [&] {
    BusyScope busy;
    std::raise(GetParam());
    for (int round = 0; round < 20; ++round) busy.ProcessEvents(5);
    runsDuringWait = closeRuns_;
  });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(runsDuringWait, 0);
  EXPECT_EQ(closeRuns_, 1);
  EXPECT_FALSE(form_.isVisible());
}

// The wait ends in the box that says the connection failed: the held signal still ends it all.
TEST_F(SessionEndTest, SignalDuringBusyWaitEndsTheBoxThatFollows) {
  DialogWatcher watcher;
  watcher.AnswerWith([](QWidget*) {});  // the box stays up
  QTimer::singleShot(0, [] {
    {
      BusyScope busy;
      std::raise(SIGTERM);
      busy.ProcessEvents(20);
    }
    ShowException(QStringLiteral("Ошибка подключения."));
  });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(closeRuns_, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(SessionEndTest, SignalDuringModalBoxEndsBoxAndLoop) {
  DialogWatcher watcher;
  watcher.AnswerWith([](QWidget*) { std::raise(SIGTERM); });  // the box stays up
  QTimer::singleShot(0, [] { ShowException(QStringLiteral("waiting")); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(closeRuns_, 1);
}

TEST_F(SessionEndTest, QuitFromElsewhereStillClosesWindow) {
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(closeRuns_, 1);
  EXPECT_FALSE(SessionEnd::Ending());
}

struct StartupEndCase {
  const char* name;
  int signal;
  bool failClose;
  int exitCode;
};

void PrintTo(const StartupEndCase& c, std::ostream* out) { *out << c.name; }

// The window is not shown yet and no message loop runs: the error box of a failed start-up is
// the only loop.
class StartupEndTest : public testing::TestWithParam<StartupEndCase>, protected WatchedWindow {
 protected:
  // The box, during which `signal` comes unless it is 0.
  static void ShowStartupBox(int signal) {
    DialogWatcher watcher;
    watcher.AnswerWith([signal](QWidget*) {  // the box stays up
      if (signal != 0) std::raise(signal);
    });
    ShowException(QStringLiteral("Unable to read /x/config.ini"));
  }
};

// The end closes the window with its save, as any signal does, and the program ends as soon as
// the box is gone: the message loop never runs (the guard's -1 would show it did).
TEST_P(StartupEndTest, EndsTheProgramAfterTheBox) {
  failClose_ = GetParam().failClose;
  ShowStartupBox(GetParam().signal);
  EXPECT_EQ(closeRuns_, 1);
  EXPECT_EQ(sessionEnd_.EndBeforeLoop(), GetParam().exitCode);
  EXPECT_EQ(RunMessageLoop(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StartupEndTest,
    testing::Values(StartupEndCase{"SIGTERM", SIGTERM, false, 0},
                    StartupEndCase{"SIGHUP", SIGHUP, false, 0},
                    StartupEndCase{"SIGINT", SIGINT, false, 0},
                    // As under a running loop, a failed save does not keep the program.
                    StartupEndCase{"FailedSave", SIGTERM, true, 1}),
    [](const testing::TestParamInfo<StartupEndCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(StartupEndTest, WithoutAnEndTheLoopRuns) {
  ShowStartupBox(0);
  EXPECT_EQ(closeRuns_, 0);
  EXPECT_FALSE(sessionEnd_.EndBeforeLoop());
  QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(RunMessageLoop(), 7);
}

TEST_F(SessionEndTest, BoxesShowAgainOutsideSessionEnd) {
  DialogWatcher watcher;
  ShowException(QStringLiteral("shown"));
  EXPECT_EQ(watcher.Dialogs().size(), 1);
}

}  // namespace
