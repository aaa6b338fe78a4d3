// The session's end (SIGTERM) while a channel is being recorded: the program closes as the user
// closes it, and the file it leaves plays.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <memory>
#include <optional>

#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/TestFiles.h"
#include "support/WindowManager.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/TestMedia.h"

namespace {

// A window manager on the test's own display, which gives the copy its full screen.
std::unique_ptr<WindowManager> ManagerOf(const QString& display) {
  const QByteArray shared = qgetenv("DISPLAY");
  qputenv("DISPLAY", display.toUtf8());
  auto manager = std::make_unique<WindowManager>();
  qputenv("DISPLAY", shared);
  return manager;
}

class RecordingSessionEndTest : public testing::Test, protected EfirOnDisplay {
 protected:
  TempFolder config_;
  TempFolder videos_;
};

// The window's width, as xdotool reads it.
int Width(const QString& display, std::uint32_t window) {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  xdotool.setProcessEnvironment(environment);
  xdotool.start("xdotool", {"getwindowgeometry", "--shell", QString::number(window)});
  xdotool.waitForFinished();
  for (const QByteArray& line : xdotool.readAll().split('\n')) {
    if (line.startsWith("WIDTH=")) return line.mid(6).toInt();
  }
  return 0;
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > milliseconds) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST_F(RecordingSessionEndTest, SigtermEndsTheFileCleanly) {
  ASSERT_FALSE(server_.Name().isEmpty());
  const streaming::ProviderServer provider({testmedia::TransportStreamClip()},
                                           streaming::ProviderServer::Allowance::Many);
  WriteWholeFile(config_.File("user-dirs.dirs"),
                 "XDG_VIDEOS_DIR=\"" + videos_.Path().toUtf8() + "\"\n");
  efir_.SetEnvironment("XDG_CONFIG_HOME", config_.Path());
  WriteWholeFile(efir_.ConfigPath(), "[RowCount]\nCount=2\n[Channel]\nName1=Запись\nUrl1=" +
                                         provider.Url(0).toUtf8() + "\n");
  ASSERT_TRUE(efir_.Start());
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());
  // Once the window is there, a window manager takes it over and gives it full screen later.
  const std::unique_ptr<WindowManager> manager = ManagerOf(server_.Name());
  // The manager may still be taking the window over: the double click is made again until the
  // channel opens.
  QElapsedTimer clicked;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!clicked.isValid() || clicked.elapsed() > 2000) {
          display_.DoubleClick(window->id, EfirLayout::ListRow(1));
          clicked.start();
        }
        return provider.Open() == 1;
      },
      15'000));
  // Full screen, once the picture has come that a double click goes to.
  const int windowWidth = Width(server_.Name(), window->id);
  clicked.invalidate();
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!clicked.isValid() || clicked.elapsed() > 1500) {
          display_.DoubleClick(window->id, EfirLayout::VideoArea());
          clicked.start();
        }
        return Width(server_.Name(), window->id) > windowWidth;
      },
      15'000));

  const QDir recordings(videos_.File("efir"));
  const auto recorded = [&] {
    const QStringList files = recordings.entryList(QDir::Files);
    return files.isEmpty() ? QString() : recordings.filePath(files.front());
  };
  display_.Keys(window->id, "r");
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(recorded()).size() > 100'000; }, 15'000));
  efir_.Signal(SIGTERM);
  ASSERT_TRUE(efir_.WaitForEnd());
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0);

  const QString file = recorded();
  EXPECT_EQ(QFileInfo(file).fileName().left(6), "Запись");
  EXPECT_EQ(QFileInfo(file).size() % 188, 0);
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-f", "null", "-"});
  ASSERT_TRUE(ffmpeg.waitForFinished(30'000));
  EXPECT_EQ(ffmpeg.exitCode(), 0);
  EXPECT_EQ(ffmpeg.readAll().trimmed().toStdString(), "");
}

}  // namespace
