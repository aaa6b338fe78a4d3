#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <optional>

#include "platform/timeshift/KeptStream.h"
#include "platform/timeshift/StreamRecorder.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/streaming/TestMedia.h"

// What is kept of a stream as it came, and recordings made of it, from a real clip handed
// over in pieces of any size, as the network brings them.

namespace {

constexpr qsizetype kPacket = 188;

// The clip, appended in pieces of `piece` bytes.
void Feed(KeptStream& kept, const QByteArray& clip, qsizetype piece) {
  for (qsizetype at = 0; at < clip.size(); at += piece) kept.Append(clip.mid(at, piece));
}

// ffprobe's start time of the file's video, in seconds; negative when it cannot be read.
double VideoStart(const QString& path) {
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=start_time", "-of", "json", path});
  if (!ffprobe.waitForFinished(20'000) || ffprobe.exitCode() != 0) return -1;
  const QJsonArray streams =
      QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray();
  return streams.isEmpty() ? -1 : streams[0].toObject()["start_time"].toString().toDouble();
}

std::string DecodingErrors(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
  if (!ffmpeg.waitForFinished(30'000)) return "ffmpeg did not end";
  return ffmpeg.exitCode() != 0 ? "ffmpeg failed: " + ffmpeg.readAll().toStdString()
                                : ffmpeg.readAll().trimmed().toStdString();
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > milliseconds) return false;
    QThread::msleep(10);
  }
  return true;
}

class KeptStreamTest : public testing::Test {
 protected:
  // The first presentation time of the clip's video, as the file says.
  double ClipStart() { return VideoStart(testmedia::TransportStreamClip()); }

  QByteArray clip_ = ReadWholeFile(testmedia::TransportStreamClip());
  TempFolder folder_;
};

// The clip has a key frame every second: a recording begins at the one at or before the
// picture asked for, and decodes from its first byte.
TEST_F(KeptStreamTest, ARecordingBeginsAtTheKeyFrameOfThePictureAskedFor) {
  const double start = ClipStart();
  struct Case {
    qsizetype piece;
    double seconds;  // after the clip's start
    double keyFrame;
  };
  for (const Case& each : {Case{1000, 3.5, 3}, {7, 0.2, 0}, {65536, 8.99, 8}, {1316, -5, 0}}) {
    SCOPED_TRACE(each.piece);
    const auto kept = std::make_shared<KeptStream>();
    Feed(*kept, clip_, each.piece);
    const QString path = folder_.File(QString("at%1.ts").arg(each.piece));
    StreamRecorder recorder(kept, path, start + each.seconds);
    ASSERT_TRUE(WaitFor([&] { return QFile(path).size() >= clip_.size() / 20; }, 5000));
    recorder.Stop();
    EXPECT_EQ(recorder.Now(), StreamRecorder::State::Off);
    EXPECT_NEAR(VideoStart(path), start + each.keyFrame, 0.05);
    EXPECT_EQ(DecodingErrors(path), "");
    EXPECT_EQ(QFile(path).size() % kPacket, 0);
  }
}

TEST_F(KeptStreamTest, TheOldestBytesGoPastTheBoundAndARecordingBeginsAtTheOldestKeyFrameLeft) {
  const double start = ClipStart();
  const auto kept = std::make_shared<KeptStream>(KeptBounds{.memoryBytes = clip_.size() / 2});
  Feed(*kept, clip_, 4096);
  const std::optional<KeptStream::Start> oldest = kept->KeyFrameAt(start);
  ASSERT_TRUE(oldest);
  EXPECT_GE(oldest->offset, clip_.size() / 2 - 4096);
  qint64 offset = 0;
  const QByteArray rest = kept->Read(offset, clip_.size(), 0);
  EXPECT_LE(rest.size(), clip_.size() / 2);
  EXPECT_EQ(offset, clip_.size() - clip_.size() % kPacket);
  EXPECT_TRUE(clip_.endsWith(rest));
}

// What comes after the recording began goes into the file as it comes.
TEST_F(KeptStreamTest, ARecordingTakesWhatComesAfterItBegan) {
  const auto kept = std::make_shared<KeptStream>();
  const qsizetype half = clip_.size() / 2;
  Feed(*kept, clip_.first(half), 4096);
  const QString path = folder_.File("on.ts");
  StreamRecorder recorder(kept, path, 1e9);  // later than anything kept: the newest key frame
  ASSERT_TRUE(WaitFor([&] { return QFile(path).size() > 0; }, 5000));
  Feed(*kept, clip_.sliced(half), 4096);
  ASSERT_TRUE(
      WaitFor([&] { return ReadWholeFile(path).endsWith(clip_.last(10 * kPacket)); }, 5000));
  recorder.Stop();
  // All that came after, but the picture still coming when it stopped.
  EXPECT_GT(QFile(path).size(), (clip_.size() - half) * 9 / 10);
  EXPECT_EQ(DecodingErrors(path), "");
}

TEST_F(KeptStreamTest, AFileThatCannotBeMadeEndsTheRecording) {
  const auto kept = std::make_shared<KeptStream>();
  Feed(*kept, clip_, 4096);
  StreamRecorder recorder(kept, folder_.File("missing/folder/file.ts"), 0);
  EXPECT_TRUE(WaitFor([&] { return recorder.Now() == StreamRecorder::State::Unwritable; }, 5000));
}

TEST_F(KeptStreamTest, AFullDiskEndsTheRecordingWithWholePackets) {
  ASSERT_TRUE(QDir().mkpath(folder_.File("disk")));
  const SmallDisk disk(folder_.File("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << "no disk of the test's own can be mounted here";
  const auto kept = std::make_shared<KeptStream>();
  Feed(*kept, clip_, 4096);
  const QString path = folder_.File("disk/full.ts");
  StreamRecorder recorder(kept, path, 0);
  EXPECT_TRUE(WaitFor([&] { return recorder.Now() == StreamRecorder::State::DiskFull; }, 5000));
  recorder.Stop();
  EXPECT_EQ(recorder.Now(), StreamRecorder::State::DiskFull);
  EXPECT_GT(QFile(path).size(), 100'000);
  EXPECT_EQ(QFile(path).size() % kPacket, 0);
}

}  // namespace
