#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <optional>

#include "app/ChannelBanner.h"
#include "app/TimeShiftMark.h"
#include "app/TimeShiftTexts.h"
#include "platform/media/GraphProbe.h"
#include "platform/media/engine/FedStreamCache.h"
#include "playback/GraphTimeShift.h"
#include "support/RealInput.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/WindowManager.h"
#include "support/streaming/FullScreenWatch.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

// Pausing a live channel, going back in it and recording it, with the keys of full screen
// pressed as the user presses them, under a window manager; where playback stands is read
// from the clock burnt into the picture. These tests start one on the test run's display, so
// they run alone.

namespace {

using namespace timeshifttexts;

QString Banner() {
  const ChannelBanner* banner = TopLevel<ChannelBanner>();
  return banner && banner->isVisible() ? banner->Text() : QString();
}

QString Mark() {
  const TimeShiftMark* mark = TopLevel<TimeShiftMark>();
  return mark && mark->isVisible() ? mark->Text() : QString();
}

RecordingState Recording() {
  RecordingState state = RecordingState::Off;
  if (const ComPtr<ITimeShift> timeShift = PlayingTimeShift()) timeShift->get_Recording(&state);
  return state;
}

// What ffprobe tells of a file: its duration and its video's, in seconds (negative when it
// cannot be read), and its streams' codecs.
struct Probed {
  double duration = -1;
  double videoDuration = -1;
  QStringList codecs;
};

Probed Probe(const QString& path) {
  QProcess ffprobe;
  ffprobe.start("ffprobe",
                {"-v", "error", "-show_entries",
                 "format=duration:stream=codec_name,codec_type,duration", "-of", "json", path});
  Probed probed;
  if (!ffprobe.waitForFinished(20'000) || ffprobe.exitCode() != 0) return probed;
  const QJsonObject answer = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  probed.duration = answer["format"].toObject()["duration"].toString().toDouble();
  for (const QJsonValue stream : answer["streams"].toArray()) {
    probed.codecs << stream.toObject()["codec_name"].toString();
    if (stream.toObject()["codec_type"].toString() == "video")
      probed.videoDuration = stream.toObject()["duration"].toString().toDouble();
  }
  return probed;
}

// What the stock decoder finds wrong as it reads the whole file: nothing for a file that plays.
std::string DecodingErrors(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
  if (!ffmpeg.waitForFinished(30'000)) return "ffmpeg did not end";
  const QByteArray errors = ffmpeg.readAll().trimmed();
  return ffmpeg.exitCode() != 0 && errors.isEmpty() ? "ffmpeg failed" : errors.toStdString();
}

class TimeShiftTest : public testing::Test {
 protected:
  TimeShiftTest() {
    // The recordings go to a videos folder of the test's own.
    WriteWholeFile(config_.File("user-dirs.dirs"),
                   "XDG_VIDEOS_DIR=\"" + videos_.Path().toUtf8() + "\"\n");
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.Path().toUtf8());
  }
  ~TimeShiftTest() override { qputenv("XDG_CONFIG_HOME", oldConfig_); }

  void WatchFullScreen(const std::vector<QString>& addresses) {
    ASSERT_TRUE(WaitFor([&] { return Form().windowHandle()->frameMargins().top() > 0; }, 10'000));
    for (size_t row = 0; row < addresses.size(); ++row)
      List().InsertRow(QString("Канал/%1").arg(row + 1), addresses[row], true);
    ::WatchFullScreen(*window_, 1);
  }

  // The clock's second that the middle of the screen shows.
  int ClockShown() {
    const QRect screen = Form().screen()->geometry();
    const QImage middle =
        Form()
            .screen()
            ->grabWindow(0, screen.width() / 2 - 20, screen.height() / 2 - 20, 40, 40)
            .toImage();
    long long sum = 0;
    for (int y = 0; y < middle.height(); ++y) {
      for (int x = 0; x < middle.width(); ++x) sum += qGreen(middle.pixel(x, y));
    }
    return testmedia::ClockSecond(
        static_cast<int>(sum / (qint64{middle.width()} * middle.height())));
  }

  bool ClockReaches(int second, int milliseconds) {
    return WaitFor([&] { return ClockShown() >= second; }, milliseconds);
  }

  // Whether the clock stands at one second for `milliseconds`.
  bool ClockStands(int milliseconds) {
    const int standing = ClockShown();
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < milliseconds) {
      if (ClockShown() != standing) return false;
      QTest::qWait(50);
    }
    return true;
  }

  // The recording's file, once it has ended.
  QString EndedRecording() {
    EXPECT_TRUE(WaitFor([] { return Recording() != RecordingState::On; }, 10'000));
    const QStringList files =
        QDir(videos_.File("efir")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(files.size(), 1) << files.join(", ").toStdString();
    return files.isEmpty() ? QString() : videos_.File("efir/" + files.front());
  }

  static double Distance() {
    return EngineNumber(GraphBuilder.Get(), "demuxer-cache-time").value_or(0) -
           EngineNumber(GraphBuilder.Get(), "time-pos").value_or(0);
  }

  TForm1& Form() { return window_->Form(); }
  TValueListEditor& List() { return *Form().ValueListEditor1; }

  TempFolder config_;
  TempFolder videos_;
  QByteArray oldConfig_;
  WindowManager windowManager_;  // before the window: the window is shown to it
  std::optional<PlaybackWindow> window_{std::in_place};
};

constexpr auto kMany = streaming::ProviderServer::Allowance::Many;

const QRegularExpression kBehind(QStringLiteral("^−00:(\\d\\d)$"));

int BehindSeconds(const QString& mark) {
  const QRegularExpressionMatch match = kBehind.match(mark);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_F(TimeShiftTest, PauseStepsAndEndMoveWhatIsShownWithinWhatWasKept) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  const int joined = ClockShown();
  ASSERT_TRUE(ClockReaches(joined + 13, 20'000));

  Press("space");  // the picture stands, and how far behind live it falls is shown
  EXPECT_TRUE(WaitFor([] { return Mark().startsWith(kPausedMark); }, 2000));
  EXPECT_TRUE(ClockStands(1500));
  EXPECT_TRUE(WaitFor([] { return Mark().startsWith(kPausedMark + "  −00:0"); }, 3000))
      << Mark().toStdString();
  EXPECT_TRUE(WaitFor([] { return Mark() == kPausedMark + "  −00:03"; }, 4000));

  // On from where it stood, as far behind, give or take the newest data's arrival.
  Press("space");
  const int resumed = ClockShown();
  EXPECT_TRUE(ClockReaches(resumed + 1, 3000));
  EXPECT_GE(BehindSeconds(Mark()), 2) << Mark().toStdString();

  Press("End");  // live again: the mark goes
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 1000)) << Mark().toStdString();
  const int live = ClockShown();
  EXPECT_GE(live, resumed + 2);

  Press("Left");  // ten seconds back, at a key frame
  EXPECT_TRUE(WaitFor([&] { return ClockShown() <= live - 9; }, 2000)) << ClockShown();
  EXPECT_TRUE(WaitFor([] { return BehindSeconds(Mark()) >= 9; }, 2000)) << Mark().toStdString();
  EXPECT_LE(BehindSeconds(Mark()), 11);

  Press("Right");  // ten seconds on: live
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  EXPECT_GE(ClockShown(), live);

  Press("ctrl+Left");  // a minute back: as far as was kept, the channel's start
  EXPECT_TRUE(WaitFor([&] { return ClockShown() <= joined + 1; }, 2000)) << ClockShown();
  EXPECT_GE(ClockShown(), joined);
  Press("ctrl+Right");
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  EXPECT_TRUE(Form().isFullScreen());
}

TEST_F(TimeShiftTest, LeavingFullScreenGoesBackToLive) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  Press("space");
  ASSERT_TRUE(WaitFor([] { return !Mark().isEmpty(); }, 2000));
  Press("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Form().isFullScreen(); }, 5000));
  EXPECT_TRUE(Mark().isEmpty());
  bool paused = true;
  PlayingTimeShift()->get_Paused(&paused);
  EXPECT_FALSE(paused);
  EXPECT_TRUE(PlaybackWindow::Advances(1, 3000));
}

// Paused, the channel stays paused however it is moved in, and is not taken for broken.
TEST_F(TimeShiftTest, AStepWhilePausedStaysPausedWithoutANewConnection) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  const int joined = ClockShown();
  ASSERT_TRUE(ClockReaches(joined + 4, 10'000));
  Press("space");
  ASSERT_TRUE(WaitFor([] { return Mark().startsWith(kPausedMark); }, 2000));
  Press("Left");
  EXPECT_TRUE(WaitFor([&] { return ClockShown() <= joined + 1; }, 2000)) << ClockShown();
  EXPECT_TRUE(ClockStands(6000));  // past the time a stream that stands still is broken
  EXPECT_TRUE(Mark().startsWith(kPausedMark)) << Mark().toStdString();
  EXPECT_EQ(provider.Connections(), 1);
}

// The engine's own cache made small, a few seconds of the channel each way, and the feed's hold
// for an engine that stands as small: what efir keeps serves what lies past them.
class KeptPlaybackTest : public TimeShiftTest {
 protected:
  KeptPlaybackTest() {
    constexpr qint64 kSmall = qint64{64} * 1024;
    SetFedStreamCache({.backBytes = kSmall, .aheadBytes = kSmall, .feedBytes = kSmall});
  }
  ~KeptPlaybackTest() override { SetFedStreamCache({}); }
};

TEST_F(KeptPlaybackTest, AStepBackPastTheEnginesCacheGoesBackInWhatWasKeptAndIsRecorded) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  const int joined = ClockShown();
  ASSERT_TRUE(ClockReaches(joined + 14, 20'000));
  const int live = ClockShown();

  Press("Left");
  EXPECT_TRUE(WaitFor([&] { return ClockShown() <= live - 9; }, 2000)) << ClockShown();
  EXPECT_GE(ClockShown(), live - 11);
  EXPECT_TRUE(WaitFor([] { return BehindSeconds(Mark()) >= 9; }, 2000)) << Mark().toStdString();
  EXPECT_LE(BehindSeconds(Mark()), 11);
  const int back = ClockShown();
  EXPECT_TRUE(ClockReaches(back + 2, 4000));  // it plays on from there, as far behind
  EXPECT_GE(BehindSeconds(Mark()), 9) << Mark().toStdString();

  const int behind = BehindSeconds(Mark());
  QElapsedTimer recorded;
  recorded.start();
  Press("r");
  EXPECT_TRUE(WaitFor([] { return Recording() == RecordingState::On; }, 2000));
  ASSERT_TRUE(WaitFor([&] { return recorded.elapsed() > 3000; }, 5000));
  Press("r");
  const double expected = static_cast<double>(recorded.elapsed()) / 1000 + behind;
  const QString file = EndedRecording();
  const Probed probed = Probe(file);
  EXPECT_GE(probed.videoDuration, expected - 1.0);
  EXPECT_LE(probed.videoDuration, expected + 2.0);
  EXPECT_EQ(DecodingErrors(file), "");

  Press("End");
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  EXPECT_TRUE(WaitFor([&] { return ClockShown() >= back + 10; }, 3000)) << ClockShown();
  EXPECT_TRUE(PlaybackWindow::Advances(1, 3000));
  EXPECT_EQ(provider.Connections(), 1);
}

// Paused longer than the engine's cache and the feed hold for it, the channel is still kept:
// it plays on from the picture where it stood, and End reaches live, over the one connection.
TEST_F(KeptPlaybackTest, APauseLongerThanTheEnginesCachePlaysOnFromWhereItStoodAndEndGoesLive) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  const int joined = ClockShown();
  ASSERT_TRUE(ClockReaches(joined + 3, 10'000));
  Press("space");
  ASSERT_TRUE(WaitFor([] { return Mark().startsWith(kPausedMark); }, 2000));
  const int stood = ClockShown();
  EXPECT_TRUE(WaitFor([] { return Mark() == kPausedMark + "  −00:20"; }, 25'000))
      << Mark().toStdString();
  EXPECT_EQ(ClockShown(), stood);

  Press("space");
  EXPECT_TRUE(ClockReaches(stood + 1, 3000)) << ClockShown();
  EXPECT_LE(ClockShown(), stood + 2);
  EXPECT_GE(BehindSeconds(Mark()), 18) << Mark().toStdString();

  Press("End");
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  EXPECT_TRUE(WaitFor([&] { return ClockShown() >= stood + 19; }, 3000)) << ClockShown();
  EXPECT_TRUE(PlaybackWindow::Advances(1, 3000));
  EXPECT_EQ(provider.Connections(), 1);
  EXPECT_EQ(provider.Open(), 1);
}

// The file holds what was shown when it began and all that came after, as long as the
// stream ran meanwhile.
TEST_F(TimeShiftTest, ARecordingStartsAtWhatIsShownLiveOrBehind) {
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  ASSERT_TRUE(PlaybackWindow::Advances(3, 6000));
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind" : "live");
    if (behind) {
      Press("space");
      ASSERT_TRUE(WaitFor([] { return Mark() == kPausedMark + "  −00:03"; }, 6000));
    }
    const double distance = Distance();
    QElapsedTimer recorded;
    recorded.start();
    Press("r");
    EXPECT_TRUE(WaitFor([] { return Banner() == kRecordingOn; }, 2000));
    EXPECT_TRUE(WaitFor([] { return Mark().endsWith(kRecordingMark); }, 2000));
    if (behind) Press("space");
    ASSERT_TRUE(WaitFor([&] { return recorded.elapsed() > 4000; }, 6000));
    Press("r");
    EXPECT_TRUE(WaitFor([] { return Banner() == kRecordingOff; }, 2000)) << Banner().toStdString();
    const double expected = static_cast<double>(recorded.elapsed()) / 1000 + distance;
    const QString file = EndedRecording();
    EXPECT_TRUE(file.endsWith(".ts")) << QFileInfo(file).size();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("Канал_1 20")) << file.toStdString();
    const Probed probed = Probe(file);
    // From the key frame of the picture shown, at most a key frame interval (1 s) before it.
    EXPECT_GE(probed.videoDuration, expected - 1.0);
    EXPECT_LE(probed.videoDuration, expected + 1.0 + 1.0);
    EXPECT_EQ(probed.codecs, (QStringList{"h264", "aac"}));
    EXPECT_EQ(DecodingErrors(file), "");
    EXPECT_EQ(QFileInfo(file).size() % 188, 0);
    QFile::remove(file);
    Press("End");
  }
}

TEST_F(TimeShiftTest, AChannelChangeEndsTheRecordingInAFileThatPlays) {
  const streaming::ProviderServer provider(
      {testmedia::ClockClip(), testmedia::TransportStreamClip()}, kMany);
  WatchFullScreen({provider.Url(0), provider.Url(1)});
  Press("r");
  ASSERT_TRUE(WaitFor([] { return Recording() == RecordingState::On; }, 2000));
  ASSERT_TRUE(PlaybackWindow::Advances(3, 6000));
  Press("Down");
  ASSERT_TRUE(WaitFor([] { return Banner() == "2 Канал/2"; }, 5000));
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  const QString file = EndedRecording();
  EXPECT_GT(Probe(file).duration, 2.5);
  EXPECT_EQ(DecodingErrors(file), "");
  EXPECT_EQ(QFileInfo(file).size() % 188, 0);
}

// A live HLS channel, read by efir segment after segment, is recorded as one transport stream.
TEST_F(TimeShiftTest, AnHlsChannelIsRecordedAsOneStream) {
  const streaming::HlsServer channel(1, 0);
  WatchFullScreen({channel.Url()});
  ASSERT_TRUE(PlaybackWindow::Advances(1, 6000));
  Press("r");
  ASSERT_TRUE(WaitFor([] { return Recording() == RecordingState::On; }, 2000));
  ASSERT_TRUE(PlaybackWindow::Advances(4, 8000));
  Press("r");
  const QString file = EndedRecording();
  EXPECT_GT(Probe(file).videoDuration, 3.0);
  EXPECT_EQ(DecodingErrors(file), "");
}

TEST_F(TimeShiftTest, AFullDiskStopsTheRecordingAndPlaybackGoesOn) {
  ASSERT_TRUE(QDir().mkpath(videos_.File("efir")));
  const SmallDisk disk(videos_.File("efir"));
  if (!disk.Mounted()) GTEST_SKIP() << "no disk of the test's own can be mounted here";
  const streaming::ProviderServer provider({testmedia::TransportStreamClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  Press("r");
  ASSERT_TRUE(WaitFor([] { return Recording() == RecordingState::On; }, 2000));
  EXPECT_TRUE(WaitFor([] { return Banner() == kRecordingDiskFull; }, 20'000))
      << Banner().toStdString();
  EXPECT_TRUE(Mark().isEmpty()) << Mark().toStdString();
  EXPECT_TRUE(PlaybackWindow::Advances(2, 4000));
  const QString file = EndedRecording();
  EXPECT_EQ(QFileInfo(file).size() % 188, 0);
  EXPECT_GT(Probe(file).duration, 0.5);
}

TEST_F(TimeShiftTest, AnUnwritableFolderSaysSoAndPlaybackGoesOn) {
  // A file where the folder would be: no root can write into it.
  WriteWholeFile(videos_.File("efir"), "");
  const streaming::ProviderServer provider({testmedia::ClockClip()}, kMany);
  WatchFullScreen({provider.Url(0)});
  Press("r");
  EXPECT_TRUE(WaitFor([&] { return Banner() == FolderUnwritable(videos_.File("efir")); }, 2000))
      << Banner().toStdString();
  EXPECT_EQ(Recording(), RecordingState::Off);
  EXPECT_TRUE(PlaybackWindow::Advances(1, 3000));
}

// A channel the engine reads itself (an address named as media other than .ts) is paused and
// gone back in the same way; its recording goes through the engine, which cannot make a file
// of a stream opened as quickly as efir opens it, and says so.
TEST_F(TimeShiftTest, AChannelTheEngineReadsItselfPausesButTellsItCannotBeRecorded) {
  streaming::TsBroadcaster channel(testmedia::ClockClip());
  WatchFullScreen({QString(channel.Url()).replace("channel.ts", "channel.m2ts")});
  ASSERT_TRUE(PlaybackWindow::Advances(2, 6000));
  Press("space");
  EXPECT_TRUE(WaitFor([] { return Mark().startsWith(kPausedMark); }, 2000));
  EXPECT_TRUE(ClockStands(1500));
  Press("End");
  EXPECT_TRUE(WaitFor([] { return Mark().isEmpty(); }, 2000)) << Mark().toStdString();
  Press("r");
  EXPECT_TRUE(WaitFor([] { return Banner() == kRecordingImpossible; }, 3000))
      << Banner().toStdString();
  EXPECT_EQ(Recording(), RecordingState::Impossible);
  EXPECT_TRUE(QDir(videos_.File("efir")).isEmpty());
  EXPECT_TRUE(PlaybackWindow::Advances(1, 3000));
}

}  // namespace
