#include "platform/pipe/FeedBuffer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <memory>
#include <random>
#include <thread>

#include "platform/ts/TsKeyFrameTrim.h"
#include "support/streaming/TestMedia.h"
#include "support/streaming/TsTimeline.h"

namespace {

using streaming::TsTimeline;
constexpr qsizetype kPacket = TsTimeline::kPacketSize;

QByteArray ClipBytes() {
  QFile file(testmedia::TransportStreamClip());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

int Pid(const QByteArray& bytes, qsizetype packet) {
  return ((static_cast<std::uint8_t>(bytes[packet * kPacket + 1]) & 0x1F) << 8) |
         static_cast<std::uint8_t>(bytes[packet * kPacket + 2]);
}

// Hands `bytes` to the buffer in pieces of random sizes, as the network does.
void ReceiveInPieces(FeedBuffer& buffer, const QByteArray& bytes) {
  std::mt19937 random(3);
  std::uniform_int_distribution<qsizetype> size(1, 5000);
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype piece = std::min(size(random), bytes.size() - at);
    buffer.Received(bytes.sliced(at, piece));
    at += piece;
  }
}

// ffmpeg's muxer puts the program map on this PID.
constexpr int kProgramMapPid = 0x1000;

// Where the bytes a ready buffer holds, past its program tables, start in the clip.
qsizetype StartInClip(const QByteArray& held, const QByteArray& clip) {
  qsizetype tables = 0;
  while (tables * kPacket < held.size() &&
         (Pid(held, tables) == 0 || Pid(held, tables) == kProgramMapPid))
    ++tables;
  return clip.indexOf(held.sliced(tables * kPacket, kPacket * 4));
}

TEST(FeedBufferTest, KeptReadyHoldsTheStreamFromItsLatestKeyFrameWithTheTablesBeforeIt) {
  const QByteArray clip = ClipBytes();
  ASSERT_FALSE(clip.isEmpty());
  const TsTimeline timeline(testmedia::TransportStreamClip());
  // Cases: from a packet boundary, and from the middle of a packet, as a join may begin.
  for (const qsizetype offset : {qsizetype{0}, qsizetype{100}}) {
    FeedBuffer buffer;
    const auto trim = std::make_shared<TsKeyFrameTrim>();
    buffer.KeepTrimmed(trim);
    ReceiveInPieces(buffer, clip.sliced(offset));
    ASSERT_TRUE(trim->FromKeyFrame()) << offset;
    const QByteArray held = buffer.TakeAll();
    EXPECT_EQ(Pid(held, 0), 0) << "the program association comes first";
    const qsizetype start = StartInClip(held, clip);
    ASSERT_GE(start, 0) << offset;
    ASSERT_EQ(start % kPacket, 0);
    EXPECT_EQ(start / kPacket, timeline.KeyFrames().back().first)
        << "the latest key frame, offset " << offset;
    EXPECT_EQ(held.size() % kPacket, 0) << "whole packets from the key frame on";
  }
}

TEST(FeedBufferTest, KeptReadyHoldsTheLatestWholeKeyFrameNotTheOneStillArriving) {
  const QByteArray clip = ClipBytes();
  const TsTimeline timeline(testmedia::TransportStreamClip());
  ASSERT_GE(timeline.KeyFrames().size(), 2U);
  const qsizetype latest = timeline.KeyFrames().back().first;
  const qsizetype before = timeline.KeyFrames()[timeline.KeyFrames().size() - 2].first;
  FeedBuffer buffer;
  buffer.KeepTrimmed(std::make_shared<TsKeyFrameTrim>());
  // The latest key frame's first packets have come, not the rest of it.
  ReceiveInPieces(buffer, clip.first((latest + 2) * kPacket));
  QByteArray held = buffer.TakeAll();
  EXPECT_EQ(StartInClip(held, clip), before * kPacket);

  FeedBuffer whole;
  whole.KeepTrimmed(std::make_shared<TsKeyFrameTrim>());
  ReceiveInPieces(whole, clip);
  held = whole.TakeAll();
  EXPECT_EQ(StartInClip(held, clip), latest * kPacket) << "once the next picture has begun";
}

TEST(FeedBufferTest, BytesThatAreNoTransportStreamAreNotKept) {
  FeedBuffer buffer;
  const auto trim = std::make_shared<TsKeyFrameTrim>();
  buffer.KeepTrimmed(trim);
  QByteArray text;
  while (text.size() < 100'000) text += "#EXTINF:-1,Channel\nhttp://host/a.ts\n";
  ReceiveInPieces(buffer, text);
  EXPECT_TRUE(buffer.NotTransportStream());
  EXPECT_FALSE(trim->FromKeyFrame());
  EXPECT_EQ(buffer.Held(), 0);
}

// How the reader's read ends, by what happened before it.
struct ReadCase {
  const char* label;
  QByteArray received;
  FeedBuffer::End end;
  bool cancelled;
  std::vector<std::int64_t> reads;  // what each read of at most 4 bytes returns
};

TEST(FeedBufferTest, ReadsGiveWhatCameThenTellHowTheStreamEnded) {
  const ReadCase cases[] = {
      {"finished", "abcdef", FeedBuffer::End::Finished, false, {4, 2, 0, 0}},
      {"refused_before_any_byte", "", FeedBuffer::End::Refused, false, {-1}},
      {"broken_after_bytes", "abc", FeedBuffer::End::Refused, false, {3, 0}},
      {"cancelled", "abc", FeedBuffer::End::None, true, {-1, -1}},
  };
  for (const ReadCase& test : cases) {
    FeedBuffer buffer;
    buffer.Received(test.received);
    if (test.end != FeedBuffer::End::None) buffer.Ended(test.end);
    if (test.cancelled) buffer.Cancel();
    for (const std::int64_t expected : test.reads) {
      char into[4];
      EXPECT_EQ(buffer.Read(into, sizeof(into)), expected) << test.label;
    }
  }
}

// What the engine reads and what a tap is given are the same bytes, whenever the tap is set.
TEST(FeedBufferTest, ATapGetsWhatIsHeldThenWhatComes) {
  FeedBuffer buffer;
  buffer.Received("first ");
  QByteArray tapped;
  buffer.Tap([&tapped](const QByteArray& bytes) { tapped += bytes; });
  buffer.Received("second");
  char read[32] = {};
  EXPECT_EQ(buffer.Read(read, sizeof read), 12);
  EXPECT_EQ(tapped, "first second");
  EXPECT_EQ(QByteArray(read, 12), tapped);
}

TEST(FeedBufferTest, AWaitingReadGetsTheBytesThatComeLater) {
  FeedBuffer buffer;
  char into[8] = {};
  std::int64_t got = 0;
  std::thread reader([&] { got = buffer.Read(into, sizeof(into)); });
  buffer.Received("live");
  reader.join();
  EXPECT_EQ(got, 4);
  EXPECT_EQ(QByteArray(into, 4), "live");
}

// A reader that stands longer than the buffer holds for it is let go: the tap goes on getting
// every byte and the transfer never waits, the reader gets nothing more but the end, and its
// going no longer ends the connection, which the tap still needs.
TEST(FeedBufferTest, ALetGoReaderLeavesEveryByteToTheTapAndTheConnectionOpen) {
  struct Case {
    const char* label;
    bool atOnce;  // Drain, rather than DrainPast
  };
  for (const Case& each : {Case{"past its hold", false}, Case{"at once", true}}) {
    SCOPED_TRACE(each.label);
    FeedBuffer buffer;
    QByteArray tapped;
    buffer.Tap([&tapped](const QByteArray& bytes) { tapped += bytes; });
    bool readerGone = false;
    buffer.OnReaderGone([&readerGone] { readerGone = true; });
    bool roomMade = false;
    buffer.OnRoomMade([&roomMade] { roomMade = true; });
    const QByteArray piece(FeedBuffer::kMaxAheadBytes / 4, 'x');
    if (each.atOnce) {
      for (int i = 0; i < 4; ++i) buffer.Received(piece);
      EXPECT_FALSE(buffer.HasRoom());
      buffer.Drain();
      EXPECT_TRUE(roomMade);  // the transfer that waited for room goes on
    } else {
      buffer.DrainPast(piece.size() * 2);
      for (int i = 0; i < 3; ++i) buffer.Received(piece);
    }
    EXPECT_TRUE(buffer.Drained());
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(buffer.HasRoom());
      buffer.Received(piece);
    }
    EXPECT_EQ(tapped.size(), piece.size() * (each.atOnce ? 12 : 11));
    EXPECT_EQ(buffer.Held(), 0);
    char into[16];
    std::int64_t read = 1;
    std::thread reader([&] { read = buffer.Read(into, sizeof into); });
    buffer.Ended(FeedBuffer::End::Finished);
    reader.join();
    EXPECT_EQ(read, 0);
    buffer.ReaderGone();
    EXPECT_FALSE(readerGone);
  }
}

// Within its hold, the reader is waited for and gets every byte.
TEST(FeedBufferTest, AReaderWithinItsHoldIsNotLetGo) {
  FeedBuffer buffer;
  buffer.DrainPast(FeedBuffer::kMaxAheadBytes * 2);
  buffer.Received(QByteArray(FeedBuffer::kMaxAheadBytes, 'x'));
  EXPECT_FALSE(buffer.Drained());
  char into[4];
  EXPECT_EQ(buffer.Read(into, sizeof into), 4);
}

// An HLS channel kept ready holds its latest segment only; taken, it keeps every one after it.
TEST(FeedBufferTest, KeptReadyAsSegmentsHoldsTheLatestSegmentAndTakenEveryOneAfter) {
  FeedBuffer buffer;
  buffer.KeepLastSegment(true);
  for (const QByteArray segment : {"first", "second"}) {
    buffer.SegmentStarts();
    buffer.Received(segment.first(3));
    buffer.Received(segment.sliced(3));
  }
  EXPECT_EQ(buffer.Head(100), "second");

  buffer.KeepLastSegment(false);
  buffer.SegmentStarts();
  buffer.Received("third");
  EXPECT_EQ(buffer.Head(100), "secondthird");
}

TEST(FeedBufferTest, ARefusalAfterBytesEndsAStreamOfManyFetchesAsRefused) {
  FeedBuffer buffer;
  buffer.Received("segment");
  buffer.Refuse({TransferEnd::Refused, 403});
  EXPECT_EQ(buffer.Ending(), FeedBuffer::End::Refused);

  FeedBuffer unfit;
  unfit.Received("#EXTM3U");
  unfit.Unfit();
  EXPECT_TRUE(unfit.NotTransportStream());
  EXPECT_EQ(unfit.Held(), 0);
  EXPECT_EQ(unfit.Ending(), FeedBuffer::End::Finished);
}

}  // namespace
