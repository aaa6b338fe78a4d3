#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <array>
#include <optional>
#include <vector>

#include "platform/timeshift/KeptStream.h"
#include "platform/timeshift/KeptStreamFolder.h"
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

// Past memory, what is kept goes into a ring file of the cache folder.
class KeptRingTest : public KeptStreamTest {
 protected:
  // Bounds that make the clip wrap its ring: an eighth of it in memory, half of it in all.
  KeptBounds Small(const QString& folder) const {
    KeptBounds bounds;
    bounds.memoryBytes = clip_.size() / 8;
    bounds.totalBytes = clip_.size() / 2;
    bounds.folder = folder;
    return bounds;
  }

  // The clip as the network brings it, the ring's writer keeping up as a disk does.
  static void FeedPaced(KeptStream& kept, const QByteArray& clip, qint64 memoryBytes) {
    for (qsizetype at = 0; at < clip.size(); at += 4096) {
      kept.Append(clip.mid(at, 4096));
      ASSERT_TRUE(WaitFor(
          [&] {
            return kept.InMemory() <= memoryBytes || kept.OnDisk() != KeptStream::Disk::Keeping;
          },
          5000));
    }
  }

  // All that is kept, from the oldest byte on; `oldest` tells where that is in the stream.
  static QByteArray AllKept(const KeptStream& kept, qint64& oldest) {
    oldest = 0;
    qint64 offset = 0;
    QByteArray bytes = kept.Read(offset, qint64{1} << 40, 0);
    oldest = offset - bytes.size();
    for (QByteArray more; !(more = kept.Read(offset, qint64{1} << 40, 0)).isEmpty();) bytes += more;
    return bytes;
  }

  // The descriptors of this process open on files in `folder` (gone from it or not).
  static std::vector<int> FilesOpenIn(const QString& folder) {
    std::vector<int> open;
    for (const QString& name : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System)) {
      std::array<char, 4096> target{};
      const QByteArray link = QFile::encodeName("/proc/self/fd/" + name);
      const ssize_t size = readlink(link.constData(), target.data(), target.size() - 1);
      if (size > 0 && QFile::decodeName(target.data()).startsWith(folder + "/"))
        open.push_back(name.toInt());
    }
    return open;
  }

  QString cache_ = folder_.File("cache/efir");
};

TEST_F(KeptRingTest, TheRingWrapsWithinItsBoundAndKeepsWholePacketsFromAKeyFrameOn) {
  const double start = ClipStart();
  const auto kept = std::make_shared<KeptStream>(Small(cache_));
  FeedPaced(*kept, clip_, clip_.size() / 8);
  EXPECT_EQ(kept->OnDisk(), KeptStream::Disk::Keeping);
  qint64 oldest = 0;
  const QByteArray all = AllKept(*kept, oldest);
  const qint64 whole = clip_.size() - clip_.size() % kPacket;
  EXPECT_LE(all.size(), clip_.size() / 2);
  EXPECT_GT(all.size(), clip_.size() / 2 - 8192);
  EXPECT_EQ(oldest % kPacket, 0);
  EXPECT_EQ(all, clip_.sliced(oldest, whole - oldest));
  // The oldest key frame left is in the ring, past its first wrap; a recording from it decodes.
  const std::optional<KeptStream::Start> first = kept->KeyFrameAt(start);
  ASSERT_TRUE(first);
  EXPECT_GE(first->offset, oldest);
  const QString path = folder_.File("ring.ts");
  StreamRecorder recorder(kept, path, start);
  ASSERT_TRUE(WaitFor(
      [&] { return ReadWholeFile(path).endsWith(clip_.sliced(whole - 4 * kPacket, 4 * kPacket)); },
      5000));
  recorder.Stop();
  EXPECT_EQ(DecodingErrors(path), "");
  EXPECT_NEAR(VideoStart(path), start + 5, 1.01);
}

// The file has no name: nothing is left in the folder, also when the program is killed, and
// its space goes back when the stream is let go (a channel change, the end of the program).
TEST_F(KeptRingTest, TheRingFileIsPrivateAndNamelessAndGoesWithTheStream) {
  auto kept = std::make_shared<KeptStream>(Small(cache_));
  FeedPaced(*kept, clip_, clip_.size() / 8);
  const std::vector<int> open = FilesOpenIn(cache_);
  ASSERT_EQ(open.size(), 1U);
  EXPECT_TRUE(
      QDir(cache_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  struct stat status {};
  ASSERT_EQ(fstat(open[0], &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0600U);
  kept.reset();
  EXPECT_TRUE(FilesOpenIn(cache_).empty());
}

TEST_F(KeptRingTest, WhatCameLongerAgoThanTheBoundGoesFromAKeyFrameOn) {
  // The clip comes over a hundred minutes, by a clock of the test's own.
  const qint64 pieces = (clip_.size() + 4095) / 4096;
  auto now = std::make_shared<KeptBounds::Clock::time_point>();
  for (const bool ring : {false, true}) {
    SCOPED_TRACE(ring);
    KeptBounds bounds = ring ? Small(cache_) : KeptBounds{};
    bounds.totalBytes = clip_.size() * 2;
    bounds.now = [now] { return *now; };
    const auto kept = std::make_shared<KeptStream>(bounds);
    for (qsizetype at = 0; at < clip_.size(); at += 4096) {
      *now += std::chrono::milliseconds(std::chrono::minutes(100)) / pieces;
      kept->Append(clip_.mid(at, 4096));
      ASSERT_TRUE(WaitFor([&] { return kept->InMemory() <= bounds.memoryBytes; }, 5000));
    }
    qint64 oldest = 0;
    AllKept(*kept, oldest);
    // Four of the ten seconds are older than an hour; the cut is at the key frame after them.
    EXPECT_NEAR(static_cast<double>(oldest) / static_cast<double>(clip_.size()), 0.4, 0.11);
    const std::optional<KeptStream::Start> first = kept->KeyFrameAt(0);
    ASSERT_TRUE(first);
    EXPECT_GE(first->offset, oldest);
    EXPECT_LT(first->offset - oldest, 4096);
  }
}

// A disk that refuses the ring ends only the keeping on disk: the newest bytes are still kept
// in memory, so playback and a recording go on.
TEST_F(KeptRingTest, ADiskThatRefusesTheRingStopsOnlyTheKeepingOnDisk) {
  ASSERT_TRUE(QDir().mkpath(folder_.File("disk")));
  QFile blocker(folder_.File("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const SmallDisk disk(folder_.File("disk"));
  struct Case {
    const char* what;
    QString folder;
    bool skip;
  };
  for (const Case& each : {Case{"unwritable", folder_.File("file/efir"), false},
                           Case{"full", folder_.File("disk/efir"), !disk.Mounted()}}) {
    SCOPED_TRACE(each.what);
    if (each.skip) continue;
    KeptBounds bounds = Small(each.folder);
    // Three seconds in memory: the recording's first picture is still there.
    bounds.memoryBytes = clip_.size() * 3 / 10;
    bounds.totalBytes = qint64{64} * 1024 * 1024;
    const auto kept = std::make_shared<KeptStream>(bounds);
    const qsizetype half = clip_.size() / 2;
    const QString path = folder_.File(QString("%1.ts").arg(each.what));
    FeedPaced(*kept, clip_.first(half - half % kPacket), bounds.memoryBytes);
    const auto recorder = std::make_unique<StreamRecorder>(kept, path, 1e9);
    FeedPaced(*kept, clip_.sliced(half - half % kPacket), bounds.memoryBytes);
    EXPECT_EQ(kept->OnDisk(), KeptStream::Disk::Stopped);
    EXPECT_LE(kept->InMemory(), bounds.memoryBytes);
    const qint64 whole = clip_.size() - clip_.size() % kPacket;
    qint64 oldest = 0;
    const QByteArray all = AllKept(*kept, oldest);
    EXPECT_TRUE(clip_.first(whole).endsWith(all.last(bounds.memoryBytes / 2)));
    ASSERT_TRUE(WaitFor(
        [&] {
          return ReadWholeFile(path).endsWith(clip_.sliced(whole - 4 * kPacket, 4 * kPacket));
        },
        5000));
    EXPECT_EQ(recorder->Now(), StreamRecorder::State::On);
    recorder->Stop();
    EXPECT_EQ(recorder->Now(), StreamRecorder::State::Off);
  }
}

// The cache folder as the XDG rule has it: $XDG_CACHE_HOME only when it is an absolute path.
TEST(KeptStreamFolderTest, IsTheUsersCacheFolderByTheXdgRule) {
  const QByteArray before = qgetenv("XDG_CACHE_HOME");
  const bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
  const QString home = QDir::homePath();
  struct Case {
    const char* value;  // nullptr: unset
    QString folder;
  };
  for (const Case& each : {Case{"/var/tmp/c", "/var/tmp/c/efir"},
                           {"relative/c", home + "/.cache/efir"},
                           {"", home + "/.cache/efir"},
                           {nullptr, home + "/.cache/efir"}}) {
    SCOPED_TRACE(each.value ? each.value : "unset");
    if (each.value)
      qputenv("XDG_CACHE_HOME", each.value);
    else
      qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(KeptStreamFolder(), each.folder);
  }
  if (wasSet)
    qputenv("XDG_CACHE_HOME", before);
  else
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
