// The display going away under a running efir, as the X server does at the end of a plain
// window manager's login and a Wayland compositor does when it ends: the list is saved as the
// close saves it, and the program ends normally.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/SilentStreamServer.h"
#include "support/TestFiles.h"

namespace {

enum class WhenLost { Idle, WhileAStreamConnects };

// Names the case both in failure messages and in the test's own name, where gtest takes only
// letters, digits and underscores.
const char* NameOf(WhenLost when) {
  return when == WhenLost::Idle ? "Idle" : "WhileAStreamConnects";
}

void PrintTo(WhenLost when, std::ostream* out) { *out << NameOf(when); }

class XServerLossTest : public testing::TestWithParam<WhenLost>, protected EfirOnDisplay {
 protected:
  SilentStreamServer streamServer_;
};

TEST_P(XServerLossTest, SavesTheListAndEnds) {
  ASSERT_FALSE(server_.Name().isEmpty());
  // Count is one more than the number of channels: 4 for the three here, so 3 once one is deleted.
  WriteWholeFile(efir_.ConfigPath(), "[RowCount]\nCount=4\n[Channel]\nName1=Молчащий канал\nUrl1=" +
                                         streamServer_.Url() +
                                         "\nName2=B\nUrl2=u2\nName3=C\nUrl3=u3\n");
  ASSERT_TRUE(efir_.Start());
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());

  // An edit that only a save keeps: the third row goes.
  display_.Click(window->id, EfirLayout::ListRow(3));
  display_.Click(window->id, EfirLayout::DeleteButton());
  if (GetParam() == WhenLost::WhileAStreamConnects) {
    display_.DoubleClick(window->id, EfirLayout::ListRow(1));
    // Holds the test until the open has reached the server, so that the display goes while the
    // program waits for the stream. The clicks came before the double click, so the deletion is
    // done by then too.
    ASSERT_TRUE(streamServer_.TakeRequest());
  } else {
    // The deletion must have been handled before the display goes, or there would be no edit to
    // save.
    ASSERT_TRUE(efir_.WaitUntilIdle());
  }
  // No close request is sent to the window, so the save can come only from the program's own
  // answer to the loss.
  server_.End();

  // The file is read only once the process is gone, so a save still being written is not mistaken
  // for the result.
  ASSERT_TRUE(efir_.WaitForEnd());
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 3);
  EXPECT_EQ(file.ReadString("Channel", "Name2", {}), "B");
  // The default tells a key that is gone from one left with an empty value.
  EXPECT_EQ(file.ReadString("Channel", "Name3", "gone"), "gone");
}

INSTANTIATE_TEST_SUITE_P(Lost, XServerLossTest,
                         testing::Values(WhenLost::Idle, WhenLost::WhileAStreamConnects),
                         [](const testing::TestParamInfo<WhenLost>& info) {
                           return std::string(NameOf(info.param));
                         });

// A headless Weston of the test's own, in a runtime folder of its own.
class PrivateCompositor {
 public:
  static constexpr const char* kSocket = "efir-display-loss";

  PrivateCompositor() {
    // Access for the owner alone (0700) is what the XDG base directory rules ask of a runtime
    // folder.
    QFile::setPermissions(runtime_.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // setProcessEnvironment replaces the whole environment, so the folder is set in a copy of the
    // test's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.Path());
    weston_.setProcessEnvironment(environment);
    // The start does not wait for the socket, which is what WaitUntilListening is for. An idle
    // time of 0 keeps Weston from going idle however long the test takes.
    weston_.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                             QStringLiteral("--socket=") + QLatin1String(kSocket),
                                             QStringLiteral("--idle-time=0")});
  }
  ~PrivateCompositor() { End(); }
  PrivateCompositor(const PrivateCompositor&) = delete;
  PrivateCompositor& operator=(const PrivateCompositor&) = delete;

  QString RuntimeFolder() const { return runtime_.Path(); }
  // Waits until the compositor takes clients.
  bool WaitUntilListening() {
    // A socket given by a bare name is made in the runtime folder, so its file appearing there
    // shows that the compositor is up.
    const QString socket = QDir(runtime_.Path()).filePath(QLatin1String(kSocket));
    QDeadlineTimer deadline(30'000);
    while (!QFileInfo::exists(socket)) {
      if (deadline.hasExpired() || weston_.state() == QProcess::NotRunning) return false;
      QThread::msleep(5);
    }
    return true;
  }
  // Runs twice when a test ends the compositor itself, the second time from the destructor, and
  // then finds nothing left to end. Weston is first asked to end in order, and killed only if it
  // has not done so within 10 s.
  void End() {
    if (weston_.state() == QProcess::NotRunning) return;
    weston_.terminate();
    if (!weston_.waitForFinished(10'000)) {
      weston_.kill();
      weston_.waitForFinished();
    }
  }

 private:
  // Declared before the process, so that it is destroyed after it.
  TempFolder runtime_;
  QProcess weston_;
};

TEST(WaylandCompositorLossTest, SavesTheListAndEnds) {
  PrivateCompositor compositor;
  ASSERT_TRUE(compositor.WaitUntilListening());
  TempFolder folder;
  EfirCopy efir(folder.Path());
  // These three lead the program to the private compositor, so it does not use the display that
  // the test run itself may have.
  efir.SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
  efir.SetEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(PrivateCompositor::kSocket));
  efir.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), compositor.RuntimeFolder());
  // Only a save writes the count in decimal.
  WriteWholeFile(efir.ConfigPath(),
                 "[RowCount]\nCount=0x3\n[Channel]\nName1=A\nUrl1=u1\nName2=B\nUrl2=u2\n");
  ASSERT_TRUE(efir.Start());
  ASSERT_TRUE(efir.WaitUntilIdle());
  compositor.End();

  ASSERT_TRUE(efir.WaitForEnd());
  EXPECT_TRUE(efir.EndedNormally());
  EXPECT_EQ(efir.ExitCode(), 0);
  // The whole text is compared, so a save that loses, changes or reorders a channel fails as well
  // as no save at all, which would leave 0x3.
  EXPECT_EQ(ReadWholeFile(efir.ConfigPath()).toStdString(),
            "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u1\nName2=B\nUrl2=u2\n");
}

}  // namespace
