/*
 * Checks which addresses the playlist resolver gives out, in what order, and when it also hands
 * over a feed already open. A table case builds its address through Sources, Played drains the
 * resolver into a list, and the expected texts are expanded with the same Sources so that folder
 * and port agree. Separate tests cover the header fields sent, the limit on entries, a silent
 * server and a FIFO. The last table looks at single streams: the address must come back as typed,
 * while the feed and the number of connections vary with the reply and the name.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/feeds/FeedTimings.h"
#include "platform/feeds/PlaylistResolver.h"
#include "platform/feeds/StreamFeed.h"
#include "support/StalledFifo.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/ScriptedServer.h"
#include "support/streaming/StreamServers.h"

namespace {

// Where a case's playlist lives, a file in a folder or a document on a loopback server; in
// texts, {folder} and {server} stand for the folder and the server's origin.
class Sources {
 public:
  // Used on the documents and on the expected addresses alike, since neither the folder nor the
  // port is known when the tables are written. The text is taken by value because replace changes
  // it in place.
  QByteArray Expand(QByteArray text) const {
    return text.replace("{folder}", folder_.Path().toUtf8())
        .replace("{server}", server_.Url({}).toUtf8());
  }
  // Gives back a plain path and not a file: address, so the cases go through the resolver's
  // handling of bare paths.
  QByteArray File(const QString& name, const QByteArray& text) {
    const QString path = folder_.File(name);
    WriteWholeFile(path, Expand(text));
    return path.toUtf8();
  }
  // The document is served under the path exactly as given, a query included, as in
  // "/get.php?type=m3u".
  QByteArray Url(const QByteArray& path, const QByteArray& contentType, const QByteArray& text) {
    server_.Put(path, {contentType, Expand(text)});
    return server_.Url(path).toUtf8();
  }
  // An address at `path` that redirects to `location` (a path on the same server).
  QByteArray Redirect(const QByteArray& path, const QByteArray& location) {
    server_.Redirect(path, location);
    return server_.Url(path).toUtf8();
  }
  const streaming::DocumentServer& Server() const { return server_; }

 private:
  // The addresses handed out lead to this folder and this server, so a Sources has to outlive the
  // resolving done with them.
  TempFolder folder_;
  streaming::DocumentServer server_;
};

// The address is a function because it can be built only once the case's server exists; the
// expected lines keep their placeholders until then. The label becomes part of the test's name, so
// it must be unique and hold nothing but letters, digits and underscores.
struct ResolveCase {
  const char* label;
  std::function<QByteArray(Sources&)> address;
  QStringList expected;
};

// googletest finds this by argument type and prints the label, where it would otherwise dump the
// bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.label; }

// The test's servers answer from this thread's event loop.
bool HandleEvents(int maxMilliseconds) {
  // The timer bounds the wait below: processEvents would otherwise sleep until some event came,
  // which on a quiet connection could be never. Other events may end the wait sooner, so the
  // resolver can get control back before the time is up.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(maxMilliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

QStringList Played(const QByteArray& address) {
  // Five seconds cover the whole run through the playlist, not each entry. The wait callback is
  // what lets the document server answer while the resolver is busy on the same thread.
  PlaylistResolver resolver(address, QDeadlineTimer(5000), HandleEvents);
  QStringList played;
  while (const std::optional<QByteArray> next = resolver.Next()) played << QString::fromUtf8(*next);
  return played;
}

class PlaylistResolverTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(PlaylistResolverTest, GivesTheEngineTheAddressesToTry) {
  const ResolveCase& c = GetParam();
  Sources sources;
  // Building the address also puts the case's documents on the server or disk, so it comes before
  // any resolving.
  const QByteArray address = c.address(sources);
  QStringList expected;
  for (const QString& line : c.expected)
    expected << QString::fromUtf8(sources.Expand(line.toUtf8()));
  EXPECT_EQ(Played(address), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PlaylistResolverTest,
    testing::Values(
        ResolveCase{
            "a_stream_is_tried_as_it_is",
            [](Sources& s) { return s.Url("/live.ts", "video/mp2t", QByteArray(1000, '\x47')); },
            {"{server}/live.ts"}},
        ResolveCase{"an_address_that_is_no_file_is_tried_as_it_is",
                    [](Sources&) { return QByteArray("rtsp://127.0.0.1:9/live"); },
                    {"rtsp://127.0.0.1:9/live"}},
        ResolveCase{"an_hls_playlist_efir_cannot_read_goes_to_the_engine",
                    [](Sources& s) {
                      // What is expected is the playlist's own address, not seg0.ts: following the
                      // segments is left to the engine.
                      return s.Url("/hls/media.m3u8", "application/vnd.apple.mpegurl",
                                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg0.ts\n");
                    },
                    {"{server}/hls/media.m3u8"}},
        ResolveCase{"a_network_playlist_names_only_network_streams",
                    [](Sources& s) {
                      // Of five entries four remain. The file: address is dropped, while
                      // /etc/passwd becomes a path on the server and so never touches the local
                      // disk.
                      return s.Url("/list.m3u", "audio/x-mpegurl",
                                   "#EXTM3U\nrtsp://127.0.0.1:9/1\n/etc/passwd\n"
                                   "file:///etc/passwd\nudp://@239.0.0.1:1234\nrel/2.ts\n");
                    },
                    // A path is one on the playlist's server.
                    {"rtsp://127.0.0.1:9/1", "{server}/etc/passwd", "udp://@239.0.0.1:1234",
                     "{server}/rel/2.ts"}},
        ResolveCase{"a_local_playlist_names_streams_and_files_only",
                    [](Sources& s) {
                      // A bare name is taken from the playlist's own folder and an absolute path
                      // stays as it is. The av:, memory: and fd: entries are dropped, which leaves
                      // four of seven.
                      return s.File("list.m3u",
                                    "a.ts\n/srv/b.ts\nfile:///srv/c.ts\nrtsp://127.0.0.1:9/d\n"
                                    "av://lavfi:sine\nmemory://x\nfd://0\n");
                    },
                    {"{folder}/a.ts", "/srv/b.ts", "file:///srv/c.ts", "rtsp://127.0.0.1:9/d"}},
        ResolveCase{"a_playlist_behind_an_mpeg_ts_name_is_read_as_one",
                    [](Sources& s) {
                      // Neither the name nor the content type speaks for a playlist here; the text
                      // has to.
                      return s.Url("/get.ts", "text/plain", "#EXTM3U\nrtsp://127.0.0.1:9/1\n");
                    },
                    {"rtsp://127.0.0.1:9/1"}},
        ResolveCase{"an_unnamed_playlist_is_told_by_its_first_line",
                    [](Sources& s) {
                      return s.Url("/get.php?type=m3u", "text/plain",
                                   "#EXTM3U\nrtsp://127.0.0.1:9/1\n");
                    },
                    {"rtsp://127.0.0.1:9/1"}},
        ResolveCase{"fields_typed_after_a_playlist_go_with_its_servers_entries",
                    [](Sources& s) {
                      // The typed fields go to entries on the playlist's own server, not to the
                      // rtsp one on another port. The option line gives entry 3 its own agent,
                      // which replaces the typed fields altogether, X-Key included, and holds for
                      // that entry alone: 4.ts has the typed ones again.
                      return s.Url("/list.m3u", "audio/x-mpegurl",
                                   "#EXTM3U\n{server}/1.ts\nrtsp://127.0.0.1:9/2\n"
                                   "#EXTVLCOPT:http-user-agent=Own\n{server}/3.ts\n4.ts\n") +
                             "|User-Agent=A%20B&X-Key=1";
                    },
                    {"{server}/1.ts|User-Agent=A%20B&X-Key=1", "rtsp://127.0.0.1:9/2",
                     "{server}/3.ts|User-Agent=Own", "{server}/4.ts|User-Agent=A%20B&X-Key=1"}},
        ResolveCase{"a_playlist_in_the_playlist_is_skipped_an_hls_one_is_not",
                    [](Sources& s) {
                      // These two calls are made for the documents they put on the server; the
                      // addresses they return are not needed. Of the outer list's entries,
                      // missing.m3u has no document and is skipped like the inner playlist, while
                      // live.ts has none either and is still given.
                      s.Url("/inner.m3u", "audio/x-mpegurl", "#EXTM3U\nrtsp://127.0.0.1:9/1\n");
                      s.Url("/hls.m3u8", "application/vnd.apple.mpegurl",
                            "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg0.ts\n");
                      return s.Url("/list.m3u", "audio/x-mpegurl",
                                   "{server}/inner.m3u\n{server}/hls.m3u8\n{server}/missing.m3u\n"
                                   "{server}/live.ts\n");
                    },
                    {"{server}/hls.m3u8", "{server}/live.ts"}},
        // The engine's descriptor sources would read or close one of efir's own files.
        ResolveCase{
            "a_descriptor_is_never_opened", [](Sources&) { return QByteArray("fdclose://3"); }, {}},
        ResolveCase{"a_descriptor_in_capitals_is_never_opened",
                    [](Sources&) { return QByteArray("FD://7"); },
                    {}},
        ResolveCase{"a_descriptor_with_header_fields_is_never_opened",
                    [](Sources&) { return QByteArray("fd://9|User-Agent=efir"); },
                    {}},
        ResolveCase{"a_descriptor_inside_a_slice_is_never_opened",
                    [](Sources&) { return QByteArray("slice://0-100@fd://3"); },
                    {}},
        ResolveCase{"a_descriptor_inside_an_edit_list_is_never_opened",
                    [](Sources&) { return QByteArray("edl://fdclose://3"); },
                    {}},
        ResolveCase{"ffmpegs_pipe_is_never_opened",
                    [](Sources&) { return QByteArray("lavf://cache:pipe:3"); },
                    {}},
        ResolveCase{"a_network_address_that_mentions_a_descriptor_is_tried",
                    [](Sources&) { return QByteArray("rtsp://127.0.0.1:9/live?from=fd://3"); },
                    {"rtsp://127.0.0.1:9/live?from=fd://3"}},
        ResolveCase{"a_playlist_names_no_descriptor",
                    [](Sources& s) {
                      // The mixed capitals and the trailing field must not hide a descriptor. The
                      // option line belongs to an entry that is dropped, and the rtsp entry is
                      // expected without its agent.
                      return s.File("fd.m3u",
                                    "#EXTVLCOPT:http-user-agent=Own\nFdClose://3\n"
                                    "fd://4|User-Agent=Own\nrtsp://127.0.0.1:9/ok\n");
                    },
                    {"rtsp://127.0.0.1:9/ok"}},
        ResolveCase{"a_redirected_playlist_has_its_entries_where_it_was_found",
                    [](Sources& s) {
                      // The relative entry is resolved against the address reached, which gives
                      // /sub/2.ts; against the typed /get it would be /2.ts.
                      s.Url("/sub/list.m3u", "audio/x-mpegurl", "#EXTM3U\n2.ts\n");
                      return s.Redirect("/get", "/sub/list.m3u");
                    },
                    {"{server}/sub/2.ts"}},
        ResolveCase{"a_playlist_that_cannot_be_had_gives_nothing",
                    [](Sources& s) { return s.Server().Url("/missing.m3u").toUtf8(); },
                    {}},
        ResolveCase{"a_playlist_without_entries_gives_nothing",
                    [](Sources& s) {
                      // The only entry line has a title but no address after it.
                      return s.Url("/empty.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Нет\n");
                    },
                    {}}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.label; });

TEST(PlaylistFetchTest, SendsTheFieldsTypedAfterThePlaylist) {
  Sources sources;
  const QByteArray url = sources.Url("/list.m3u", "audio/x-mpegurl", "rtsp://127.0.0.1:9/1\n");

  // Run for the request it causes; what is played does not matter here.
  Played(url + "|User-Agent=efir%20test&Referer=http://site.example/&X-Key=1");

  const QList<QByteArray> requests = sources.Server().Requests();
  // The rtsp entry brings no request to this server, so the single one is the playlist's. Asserted
  // because the lines below index it.
  ASSERT_EQ(requests.size(), 1);
  // The typed value is percent-encoded and goes out decoded: efir%20test is sent as "efir test".
  EXPECT_EQ(streaming::HeaderValue(requests[0], "User-Agent"), "efir test");
  EXPECT_EQ(streaming::HeaderValue(requests[0], "Referer"), "http://site.example/");
  EXPECT_EQ(streaming::HeaderValue(requests[0], "X-Key"), "1");
}

// However many entries fail to open, a choice tries no more than twenty.
TEST(PlaylistEntryBoundTest, AtMostTwentyEntriesAreTried) {
  Sources sources;
  QByteArray text = "#EXTM3U\n";
  QStringList first20;
  for (int entry = 1; entry <= 30; ++entry) {
    const QByteArray address = "rtsp://127.0.0.1:9/" + QByteArray::number(entry);
    text += address + "\n";
    // Entries 21 to 30 are in the file but not in the expected list.
    if (entry <= 20) first20 << address;
  }

  EXPECT_EQ(Played(sources.File("long.m3u", text)), first20);
}

// Entries that are skipped count too: a playlist of failing entries is not fetched from on and on.
TEST(PlaylistEntryBoundTest, AtMostTwentyEntriesAreLookedAt) {
  Sources sources;
  QByteArray text = "#EXTM3U\n";
  for (int entry = 1; entry <= 30; ++entry)
    text += "{server}/missing-" + QByteArray::number(entry) + ".m3u\n";
  // The one entry that could be played is the 31st, past the limit, so nothing may come out.
  text += "{server}/live.ts\n";
  const QByteArray url = sources.Url("/list.m3u", "audio/x-mpegurl", text);

  EXPECT_TRUE(Played(url).isEmpty());
  // One request for the playlist and one for each of the twenty entries looked at.
  EXPECT_EQ(sources.Server().Requests().size(), 1 + 20);
}

// A server that sends nothing is a connection that failed: the engine is not sent to wait for
// it once more.
TEST(PlaylistFetchTest, ASilentServerGivesNothingToPlay) {
  // The timings are shared by the whole process, so they are kept here and put back at the end for
  // the tests that follow.
  const FeedTimings before = CurrentFeedTimings();
  // 300 ms is far below the five seconds Played allows, so it is the silence and not the deadline
  // that ends each try.
  SetFeedTimings({.silence = std::chrono::milliseconds(300)});
  const streaming::StalledServer server;
  // Both an address named as a transport stream and one whose name tells nothing are tried, as the
  // name has a say in how an address is treated.
  for (const QString& address : {server.Url(), QString(server.Url()).replace("/live.ts", "/7")}) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_TRUE(Played(address.toUtf8()).isEmpty());
  }
  // An empty list could also come from never connecting; these show that the server was really
  // asked.
  EXPECT_TRUE(server.Asked("/live.ts"));
  EXPECT_TRUE(server.Asked("/7"));
  SetFeedTimings(before);
}

// A FIFO no one writes to would hold a look into it until a writer came: it goes to the engine
// as a stream, unlooked at.
TEST(PlaylistResolverFifoTest, AFifoIsAStreamNotLookedInto) {
  const StalledFifo fifo(5'000);
  QElapsedTimer looking;
  looking.start();
  EXPECT_EQ(Played(fifo.Path().toUtf8()), QStringList{fifo.Path()});
  // The address would be the same had the resolver waited on the FIFO first, so the time taken is
  // checked as well.
  EXPECT_LT(looking.elapsed(), 1'000);
}

// Null packets of a transport stream.
QByteArray NullPackets(qsizetype count) {
  QByteArray packet(188, '\xff');
  packet[0] = 0x47;
  packet[1] = 0x1f;
  // Byte 2 keeps the 0xff of the fill, which completes the null packet identifier 0x1fff.
  packet[3] = 0x10;
  return packet.repeated(count);
}

enum class Reply { Live, LiveOfFalseLength, File, FileNotInParts };

// A live channel's reply goes on for as long as the client reads, telling no length or a false
// one; a file's tells its length, and that parts of it may be asked for, as a web server's does,
// or not.
streaming::ScriptedServer::Reply Serve(Reply reply) {
  // The two file replies carry the same 50 packets, 9400 bytes, and differ in the Accept-Ranges
  // field alone.
  if (reply == Reply::File || reply == Reply::FileNotInParts) {
    const QByteArray ranges = reply == Reply::File ? "Accept-Ranges: bytes\r\n" : "";
    return [ranges](streaming::Connection& connection, const QByteArray&) {
      return streaming::SendDocument(connection, "200 OK", NullPackets(50),
                                     "Content-Type: video/mp2t\r\n" + ranges);
    };
  }
  const QByteArray length =
      reply == Reply::LiveOfFalseLength ? "Content-Length: 2624204796\r\n" : "";
  return [length](streaming::Connection& connection, const QByteArray&) {
    if (connection.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n" + length + "\r\n")) {
      // Ten packets, 1880 bytes, go out about every 20 ms until a send or a wait returns false, so
      // the body has no end of its own.
      while (connection.Send(NullPackets(10)) &&
             connection.WaitUntil(streaming::Clock::now() + std::chrono::milliseconds(20))) {
      }
    }
    return false;
  };
}

struct FeedCase {
  const char* label;
  QByteArray path;
  Reply reply;
  bool fed;  // read on by the engine from the look's connection
  // Connections made by the resolver. No engine runs in the test, so one it would open itself is
  // not counted; 0 means the address was passed on without a look.
  int connections;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.label; }

class FedOrToTheEngineTest : public testing::TestWithParam<FeedCase> {};

// The address always goes to the engine as typed; what differs is whether the engine reads it
// from the one connection efir looked with, or connects itself.
TEST_P(FedOrToTheEngineTest, ALiveStreamPlaysFromTheOneConnectionALookMakes) {
  const FeedCase& c = GetParam();
  streaming::ScriptedServer server;
  server.On(c.path, Serve(c.reply));
  const QByteArray address = server.Url(c.path).toUtf8() + "|X-Key=1";

  PlaylistResolver resolver(address, QDeadlineTimer(5000), HandleEvents, "engine-agent");
  EXPECT_EQ(resolver.Next(), address);
  // Taken after Next, since the feed goes with the address just given.
  const std::shared_ptr<StreamFeed> feed = resolver.TakeFeed();

  EXPECT_EQ(feed != nullptr, c.fed);
  if (feed) {
    // The look must not use up what it read: the first whole packet is still at the head of the
    // buffer.
    EXPECT_EQ(feed->Buffer().Head(188), NullPackets(1));
  }
  EXPECT_EQ(server.Connections(), c.connections);
  // Where no connection was made there are no requests, and this loop checks nothing.
  for (const QByteArray& request : server.Requests()) {
    EXPECT_EQ(streaming::HeaderValue(request, "User-Agent"), "engine-agent");
    EXPECT_EQ(streaming::HeaderValue(request, "X-Key"), "1");
  }
}

// The last three cases are settled by name, hence no connections. In the others the resolver looks
// once, and the reply decides whether that connection is kept as a feed.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FedOrToTheEngineTest,
    testing::Values(
        FeedCase{"a_live_channel_named_as_mpeg_ts", "/live/channel.ts", Reply::Live, true, 1},
        FeedCase{"a_live_channel_named_so_in_capitals", "/live/CHANNEL.TS", Reply::Live, true, 1},
        FeedCase{"a_live_channel_named_as_nothing", "/play/7", Reply::Live, true, 1},
        FeedCase{"a_live_channel_that_tells_a_false_length", "/live/2.ts", Reply::LiveOfFalseLength,
                 true, 1},
        // A file may need seeking, and its end is no break to connect again after.
        FeedCase{"an_mpeg_ts_file_of_known_length", "/films/film.ts", Reply::File, false, 1},
        FeedCase{"a_file_of_known_length_named_as_nothing", "/play/8", Reply::File, false, 1},
        // Which the engine could not seek in either.
        FeedCase{"a_file_that_cannot_be_read_in_parts", "/films/old.ts", Reply::FileNotInParts,
                 true, 1},
        // Packets of 192 bytes, which efir does not read.
        FeedCase{"a_blu_ray_stream", "/clip.m2ts", Reply::Live, false, 0},
        FeedCase{"a_camcorder_stream", "/clip.MTS", Reply::Live, false, 0},
        FeedCase{"another_kind_of_media", "/film.mp4", Reply::Live, false, 0}),
    [](const testing::TestParamInfo<FeedCase>& info) { return info.param.label; });

}  // namespace
