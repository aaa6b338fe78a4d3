#include "platform/timeshift/KeptReader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <limits>
#include <thread>

#include "support/TestFiles.h"
#include "support/streaming/TestMedia.h"

// What is kept of a stream, read back as a stream of its own from a key frame, as the engine
// reads it when it goes back further than its cache holds.

namespace {

constexpr qsizetype kPacket = 188;
constexpr double kEarliest = -std::numeric_limits<double>::infinity();

void Feed(KeptStream& kept, const QByteArray& bytes) {
  for (qsizetype at = 0; at < bytes.size(); at += 4096) kept.Append(bytes.mid(at, 4096));
}

// Everything the reader gives until it ends.
QByteArray ReadAll(KeptReader& reader) {
  QByteArray all;
  char into[65536];
  for (qint64 got = 0; (got = reader.Read(into, sizeof into)) > 0;) all.append(into, got);
  return all;
}

class KeptReaderTest : public testing::Test {
 protected:
  const QByteArray clip_ = ReadWholeFile(testmedia::TransportStreamClip());
  const qsizetype whole_ = clip_.size() - clip_.size() % kPacket;
  std::atomic<bool> ended_ = false;
  std::function<bool()> ended = [this] { return ended_.load(); };
};

TEST_F(KeptReaderTest, GivesTheTablesThenTheStreamFromTheKeyFrameOnUntilItEnds) {
  const auto kept = std::make_shared<KeptStream>();
  Feed(*kept, clip_);
  const std::optional<double> oldest = kept->OldestSeconds();
  ASSERT_TRUE(oldest);
  const std::optional<KeptStream::Start> start = kept->KeyFrameAt(*oldest + 4.5);
  ASSERT_TRUE(start);
  EXPECT_NEAR(start->seconds, *oldest + 4, 0.05);  // a key frame a second
  // Nothing more comes: what is kept is read to its end.
  ended_ = true;
  KeptReader reader(kept, *start, ended);
  EXPECT_EQ(ReadAll(reader), start->tables + clip_.sliced(start->offset, whole_ - start->offset));
}

// At the newest byte the reader waits for the next; a stop ends the wait at once.
TEST_F(KeptReaderTest, WaitsAtTheNewestByteForMoreUntilStopped) {
  const auto kept = std::make_shared<KeptStream>();
  const qsizetype half = clip_.size() / 2;
  Feed(*kept, clip_.first(half));
  const std::optional<KeptStream::Start> start = kept->KeyFrameAt(kEarliest);
  ASSERT_TRUE(start);
  KeptReader reader(kept, *start, ended);
  QByteArray read;
  std::atomic<bool> stopped = false;
  std::thread engine([&] {
    char into[65536];
    for (qint64 got = 0; (got = reader.Read(into, sizeof into)) > 0;) read.append(into, got);
    stopped = true;
  });
  Feed(*kept, clip_.sliced(half));
  QElapsedTimer waited;
  waited.start();
  while (read.size() < start->tables.size() + whole_ - start->offset && waited.elapsed() < 5000)
    std::this_thread::yield();
  EXPECT_FALSE(stopped);
  QElapsedTimer stopping;
  stopping.start();
  reader.Stop();
  engine.join();
  EXPECT_LT(stopping.elapsed(), 100);
  EXPECT_EQ(read, start->tables + clip_.sliced(start->offset, whole_ - start->offset));
}

// Bytes let go before they were read (the reader stood longer than was kept) are passed over
// to the oldest key frame kept, with its tables, so that the stream read stays whole.
TEST_F(KeptReaderTest, GoesOnAtTheOldestKeyFrameWhenWhatItWasToReadWasLetGo) {
  const auto kept = std::make_shared<KeptStream>(KeptBounds{.memoryBytes = clip_.size() / 3});
  const qsizetype third = clip_.size() / 3;
  Feed(*kept, clip_.first(third));
  const std::optional<KeptStream::Start> first = kept->KeyFrameAt(kEarliest);
  ASSERT_TRUE(first);
  KeptReader reader(kept, *first, ended);
  Feed(*kept, clip_.sliced(third));
  const std::optional<KeptStream::Start> oldest = kept->KeyFrameAt(kEarliest);
  ASSERT_TRUE(oldest);
  EXPECT_GT(oldest->offset, third);
  ended_ = true;
  EXPECT_EQ(ReadAll(reader),
            first->tables + oldest->tables + clip_.sliced(oldest->offset, whole_ - oldest->offset));
}

TEST_F(KeptReaderTest, TheNewestPictureAndOldestKeyFrameKeptAreTold) {
  const auto kept = std::make_shared<KeptStream>();
  EXPECT_FALSE(kept->NewestSeconds());
  EXPECT_FALSE(kept->OldestSeconds());
  Feed(*kept, clip_);
  ASSERT_TRUE(kept->NewestSeconds() && kept->OldestSeconds());
  // Ten seconds of pictures, at 25 a second.
  EXPECT_NEAR(*kept->NewestSeconds() - *kept->OldestSeconds(), 10 - 0.04, 0.05);
}

}  // namespace
