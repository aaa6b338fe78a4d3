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

// A shown window whose close handler counts its runs and can be made to fail, watched for the
// session's end.
class SessionEndTest : public testing::TestWithParam<int> {
 protected:
  SessionEndTest() {
    form_.OnClose = [this](TObject*, TCloseAction&) {
      ++closeRuns_;
      sawEnding_ = SessionEnd::Ending();
      if (failClose_) throw EIniFileException(QStringLiteral("Unable to write to /x/config.ini"));
    };
    form_.show();
  }

  // Runs the program's message loop until it ends, at most 10 s; returns its exit code.
  static int RunMessageLoop() {
    QTimer guard;
    guard.callOnTimeout([] { QCoreApplication::exit(-1); });
    guard.start(10'000);
    return QCoreApplication::exec();
  }

  static int RaiseInMessageLoop(int signal) {
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    return RunMessageLoop();
  }

  TForm form_;
  SessionEnd sessionEnd_{&form_};
  int closeRuns_ = 0;
  bool sawEnding_ = false;
  bool failClose_ = false;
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

TEST_F(SessionEndTest, BoxesShowAgainOutsideSessionEnd) {
  DialogWatcher watcher;
  ShowException(QStringLiteral("shown"));
  EXPECT_EQ(watcher.Dialogs().size(), 1);
}

}  // namespace
