/*
 * Runs stream feeds, and in one case the playlist resolver, against a scripted server to check how
 * they treat the network. The back-pressure tests count what the server manages to send while
 * nobody reads, then read the buffer to its end. The HLS tests look at the server's requests and
 * connections instead: reuse, stopping once the reader has gone, and playlists that must not be
 * followed. A feed sets to work on construction, so its replies are scripted before it.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <memory>

#include "platform/feeds/PlaylistResolver.h"
#include "platform/feeds/StreamFeed.h"
#include "platform/hls/HlsStart.h"
#include "platform/pipe/FeedBuffer.h"
#include "support/streaming/ScriptedServer.h"

namespace {

using streaming::Connection;
using streaming::ScriptedServer;
using streaming::SendDocument;

constexpr int kWaitMilliseconds = 10000;
constexpr qsizetype kPacketBytes = 188;
// Beyond the bound a feed keeps ahead of its reader, what the sockets and the transport
// between the server and the feed may hold.
constexpr qsizetype kInFlightBytes = qsizetype{24} * 1024 * 1024;

// Null packets of a transport stream.
QByteArray NullPackets(qsizetype count) {
  // The sync byte 0x47 opens the packet; the low five bits of byte 1 and the whole of byte 2 make
  // the packet identifier 0x1fff, which marks it as null.
  QByteArray packet(kPacketBytes, '\xff');
  packet[0] = 0x47;
  packet[1] = 0x1f;
  packet[2] = '\xff';
  packet[3] = 0x10;
  return packet.repeated(count);
}

// Sends `total` bytes of a transport stream as fast as the client takes them, counting them.
ScriptedServer::Reply FastBody(qsizetype total, std::shared_ptr<std::atomic<qsizetype>> sent) {
  // The tests declare the counter after the server, so it goes out of scope first; the handler
  // holds its own share to keep it alive.
  return [total, sent](Connection& connection, const QByteArray&) {
    const QByteArray block = NullPackets(1024);
    if (!connection.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: " +
                         QByteArray::number(total) + "\r\n\r\n"))
      return false;
    // A block is 1024 * 188 = 192512 bytes. For kLargeBytes that makes 522 full blocks and a last
    // one cut to 172020 bytes.
    for (qsizetype left = total; left > 0; left -= block.size()) {
      if (!connection.Send(block.constData(), static_cast<size_t>(std::min(left, block.size()))))
        return false;
      *sent += std::min(left, block.size());
    }
    return true;
  };
}

// Once the feed holds its bound, the server gets no further ahead than the bytes in flight;
// read to its end, the feed then brings every byte.
void ExpectBoundedThenWhole(StreamFeed& feed, const std::atomic<qsizetype>& sent, qsizetype total) {
  FeedBuffer& buffer = feed.Buffer();
  // A failed assertion leaves this helper only, not the test that called it, so callers should do
  // nothing afterwards that relies on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return buffer.Held() >= FeedBuffer::kMaxAheadBytes; },
                              kWaitMilliseconds));
  // This wait is meant to time out, so a passing run spends the full second here. The total must
  // exceed the bound and the bytes in flight together, or the check could not fail.
  EXPECT_FALSE(
      QTest::qWaitFor([&] { return sent > FeedBuffer::kMaxAheadBytes + kInFlightBytes; }, 1000))
      << sent << " bytes sent while the feed held " << buffer.Held();
  qsizetype read = 0;
  QByteArray piece(1024 * 1024, '\0');
  while (read < total) {
    // A result of zero or less ends the loop, so a feed that stops early shows up as a short count
    // below instead of a hang.
    const std::int64_t got = buffer.Read(piece.data(), static_cast<std::uint64_t>(piece.size()));
    if (got <= 0) break;
    read += got;
  }
  EXPECT_EQ(read, total);
}

// Rounded down to whole packets: 96 MiB is 100663296 bytes, which gives 535443 packets or
// 100663284 bytes.
constexpr qsizetype kLargeBytes = qsizetype{96} * 1024 * 1024 / kPacketBytes * kPacketBytes;

TEST(FeedBackPressureTest, AStreamThatIsNotReadIsNotReadFromTheNetworkEither) {
  ScriptedServer server;
  const auto sent = std::make_shared<std::atomic<qsizetype>>(0);
  server.On("/live.ts", FastBody(kLargeBytes, sent));
  StreamFeed feed(server.Url("/live.ts").toUtf8(), "efir-test");
  ExpectBoundedThenWhole(feed, *sent, kLargeBytes);
}

// There is no end tag, so by the HLS rules this is a live playlist that may still grow.
constexpr char kOneSegment[] =
    "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:1\n#EXTINF:10,\n/huge.ts\n";

TEST(FeedBackPressureTest, ALiveHlsSegmentGoesInNoFasterThanItIsRead) {
  ScriptedServer server;
  const auto sent = std::make_shared<std::atomic<qsizetype>>(0);
  server.On("/huge.ts", FastBody(kLargeBytes, sent));
  // The playlist text is handed over with its address, against which the segment's path is
  // resolved; the server scripts a reply for the segment alone.
  StreamFeed feed(server.Url("/index.m3u8").toUtf8(), "efir-test",
                  HlsStart{kOneSegment, QUrl(server.Url("/index.m3u8"))});
  ExpectBoundedThenWhole(feed, *sent, kLargeBytes);
}

bool SendPlaylist(Connection& connection, const QByteArray& text) {
  return SendDocument(connection, "200 OK", text,
                      "Content-Type: application/vnd.apple.mpegurl\r\n");
}

TEST(HlsTransportTest, SegmentsAndRefreshesGoOverTheOneConnectionTheServerKeepsAlive) {
  ScriptedServer server;
  server.On("/index.m3u8", [](Connection& connection, const QByteArray&) {
    return SendPlaylist(connection,
                        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:1\n"
                        "#EXTINF:0.2,\n/a.ts\n#EXTINF:0.2,\n/b.ts\n");
  });
  for (const QByteArray path : {"/a.ts", "/b.ts"}) {
    server.On(path, [](Connection& connection, const QByteArray&) {
      return SendDocument(connection, "200 OK", NullPackets(10));
    });
  }
  const StreamFeed feed(server.Url("/index.m3u8").toUtf8(), "efir-test", HlsStart{});
  // One playlist and two segments make three requests, so five take the feed past its first round.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() >= 5; }, kWaitMilliseconds));
  EXPECT_EQ(server.Connections(), 1);
}

// The engine, once it has closed the feed's stream, reads the channel itself if at all.
TEST(HlsTransportTest, AChannelWhoseReaderHasGoneIsFetchedNoMore) {
  ScriptedServer server;
  server.On("/index.m3u8", [](Connection& connection, const QByteArray&) {
    return SendPlaylist(connection,
                        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:1\n"
                        "#EXTINF:0.1,\n/a.ts\n");
  });
  server.On("/a.ts", [](Connection& connection, const QByteArray&) {
    return SendDocument(connection, "200 OK", NullPackets(10));
  });
  StreamFeed feed(server.Url("/index.m3u8").toUtf8(), "efir-test", HlsStart{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() >= 3; }, kWaitMilliseconds));
  feed.Buffer().ReaderGone();
  // Counted after the reader has gone, so requests made up to that moment are not held against the
  // feed.
  const qsizetype asked = server.Requests().size();
  // A fetch under way when the reader went may still reach the server.
  EXPECT_FALSE(QTest::qWaitFor([&] { return server.Requests().size() > asked + 1; }, 1000));
}

TEST(HlsTransportTest, SegmentsOfAnotherSchemeAreNotFetchedButLeftToTheEngine) {
  ScriptedServer server;
  const QByteArray elsewhere = "ftp://127.0.0.1:" + QByteArray::number(server.Port()) + "/seg.ts";
  const QByteArray playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1\n"
      "#EXTINF:2,\n" +
      elsewhere + "\n";
  const StreamFeed feed(server.Url("/index.m3u8").toUtf8(), "efir-test",
                        HlsStart{playlist, QUrl(server.Url("/index.m3u8"))});
  ASSERT_TRUE(QTest::qWaitFor([&] { return feed.Buffer().Ending() != FeedBuffer::End::None; },
                              kWaitMilliseconds));
  EXPECT_TRUE(feed.Buffer().NotTransportStream());
  // The playlist came with the start, so not even that was to be asked for.
  EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(HlsTransportTest, APlaylistOfHeaderTagsAloneFailsAtOnce) {
  ScriptedServer server;
  server.On("/index.m3u8", [](Connection& connection, const QByteArray&) {
    return SendPlaylist(connection, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1\n");
  });
  PlaylistResolver resolver(
      server.Url("/index.m3u8").toUtf8(), QDeadlineTimer(kWaitMilliseconds),
      [](int milliseconds) {
        // However long a pause the resolver asks for, it gets at most 10 ms, with events handled
        // meanwhile; true tells it to go on.
        QTest::qWait(std::min(milliseconds, 10));
        return true;
      },
      "efir-test");
  EXPECT_EQ(resolver.Next(), std::nullopt);
  EXPECT_EQ(resolver.TakeFeed(), nullptr);
}

}  // namespace
