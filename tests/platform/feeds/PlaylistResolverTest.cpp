#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/feeds/PlaylistResolver.h"
#include "platform/feeds/StreamFeed.h"
#include "support/StalledFifo.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/streaming/PlaylistServers.h"

namespace {

// Where a case's playlist lives, a file in a folder or a document on a loopback server; in
// texts, {folder} and {server} stand for the folder and the server's origin.
class Sources {
 public:
  QByteArray Expand(QByteArray text) const {
    return text.replace("{folder}", folder_.Path().toUtf8())
        .replace("{server}", server_.Url({}).toUtf8());
  }
  QByteArray File(const QString& name, const QByteArray& text) {
    const QString path = folder_.File(name);
    WriteWholeFile(path, Expand(text));
    return path.toUtf8();
  }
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
  TempFolder folder_;
  streaming::DocumentServer server_;
};

struct ResolveCase {
  const char* label;
  std::function<QByteArray(Sources&)> address;
  QStringList expected;
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.label; }

// The test's servers answer from this thread's event loop.
bool HandleEvents(int maxMilliseconds) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(maxMilliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

QStringList Played(const QByteArray& address) {
  PlaylistResolver resolver(address, QDeadlineTimer(5000), HandleEvents);
  QStringList played;
  while (const std::optional<QByteArray> next = resolver.Next()) played << QString::fromUtf8(*next);
  return played;
}

class PlaylistResolverTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(PlaylistResolverTest, GivesTheEngineTheAddressesToTry) {
  const ResolveCase& c = GetParam();
  Sources sources;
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
                      return s.Url("/hls/media.m3u8", "application/vnd.apple.mpegurl",
                                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg0.ts\n");
                    },
                    {"{server}/hls/media.m3u8"}},
        ResolveCase{"a_network_playlist_names_only_network_streams",
                    [](Sources& s) {
                      return s.Url("/list.m3u", "audio/x-mpegurl",
                                   "#EXTM3U\nrtsp://127.0.0.1:9/1\n/etc/passwd\n"
                                   "file:///etc/passwd\nudp://@239.0.0.1:1234\nrel/2.ts\n");
                    },
                    // A path is one on the playlist's server.
                    {"rtsp://127.0.0.1:9/1", "{server}/etc/passwd", "udp://@239.0.0.1:1234",
                     "{server}/rel/2.ts"}},
        ResolveCase{"a_local_playlist_names_streams_and_files_only",
                    [](Sources& s) {
                      return s.File("list.m3u",
                                    "a.ts\n/srv/b.ts\nfile:///srv/c.ts\nrtsp://127.0.0.1:9/d\n"
                                    "av://lavfi:sine\nmemory://x\nfd://0\n");
                    },
                    {"{folder}/a.ts", "/srv/b.ts", "file:///srv/c.ts", "rtsp://127.0.0.1:9/d"}},
        ResolveCase{"an_unnamed_playlist_is_told_by_its_first_line",
                    [](Sources& s) {
                      return s.Url("/get.php?type=m3u", "text/plain",
                                   "#EXTM3U\nrtsp://127.0.0.1:9/1\n");
                    },
                    {"rtsp://127.0.0.1:9/1"}},
        ResolveCase{"fields_typed_after_a_playlist_go_with_its_servers_entries",
                    [](Sources& s) {
                      return s.Url("/list.m3u", "audio/x-mpegurl",
                                   "#EXTM3U\n{server}/1.ts\nrtsp://127.0.0.1:9/2\n"
                                   "#EXTVLCOPT:http-user-agent=Own\n{server}/3.ts\n4.ts\n") +
                             "|User-Agent=A%20B&X-Key=1";
                    },
                    {"{server}/1.ts|User-Agent=A%20B&X-Key=1", "rtsp://127.0.0.1:9/2",
                     "{server}/3.ts|User-Agent=Own", "{server}/4.ts|User-Agent=A%20B&X-Key=1"}},
        ResolveCase{"a_playlist_in_the_playlist_is_skipped_an_hls_one_is_not",
                    [](Sources& s) {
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
                      return s.File("fd.m3u",
                                    "#EXTVLCOPT:http-user-agent=Own\nFdClose://3\n"
                                    "fd://4|User-Agent=Own\nrtsp://127.0.0.1:9/ok\n");
                    },
                    {"rtsp://127.0.0.1:9/ok"}},
        ResolveCase{"a_redirected_playlist_has_its_entries_where_it_was_found",
                    [](Sources& s) {
                      s.Url("/sub/list.m3u", "audio/x-mpegurl", "#EXTM3U\n2.ts\n");
                      return s.Redirect("/get", "/sub/list.m3u");
                    },
                    {"{server}/sub/2.ts"}},
        ResolveCase{"a_playlist_that_cannot_be_had_gives_nothing",
                    [](Sources& s) { return s.Server().Url("/missing.m3u").toUtf8(); },
                    {}},
        ResolveCase{"a_playlist_without_entries_gives_nothing",
                    [](Sources& s) {
                      return s.Url("/empty.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Нет\n");
                    },
                    {}}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.label; });

TEST(PlaylistFetchTest, SendsTheFieldsTypedAfterThePlaylist) {
  Sources sources;
  const QByteArray url = sources.Url("/list.m3u", "audio/x-mpegurl", "rtsp://127.0.0.1:9/1\n");

  Played(url + "|User-Agent=efir%20test&Referer=http://site.example/&X-Key=1");

  const QList<QByteArray> requests = sources.Server().Requests();
  ASSERT_EQ(requests.size(), 1);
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
  text += "{server}/live.ts\n";
  const QByteArray url = sources.Url("/list.m3u", "audio/x-mpegurl", text);

  EXPECT_TRUE(Played(url).isEmpty());
  EXPECT_EQ(sources.Server().Requests().size(), 1 + 20);
}

// A stream named by its kind of media goes to the engine without a connection of efir's own.
TEST(PlaylistFetchTest, AStreamNamedAsMediaIsNotLookedAt) {
  Sources sources;
  const QByteArray url = sources.Url("/live/channel.ts", "audio/x-mpegurl", "#EXTM3U\nx.ts\n");

  EXPECT_EQ(Played(url + "|User-Agent=efir"),
            QStringList{QString::fromUtf8(url) + "|User-Agent=efir"});
  EXPECT_TRUE(sources.Server().Requests().isEmpty());
}

// A FIFO no one writes to would hold a look into it until a writer came: it goes to the engine
// as a stream, unlooked at.
TEST(PlaylistResolverFifoTest, AFifoIsAStreamNotLookedInto) {
  const StalledFifo fifo(5'000);
  QElapsedTimer looking;
  looking.start();
  EXPECT_EQ(Played(fifo.Path().toUtf8()), QStringList{fifo.Path()});
  EXPECT_LT(looking.elapsed(), 1'000);
}

// The connection that told a stream from a playlist is the one the engine reads the stream
// from: a switch to the channel costs the provider one connection.
TEST(PlaylistFetchTest, AStreamWithoutAMediaSuffixKeepsItsOneConnectionForTheEngine) {
  Sources sources;
  const QByteArray stream(qsizetype{4} * 188, '\x47');
  const QByteArray url = sources.Url("/play/7", "video/mp2t", stream);

  PlaylistResolver resolver(url, QDeadlineTimer(5000), HandleEvents, "engine-agent");
  EXPECT_EQ(resolver.Next(), url);
  const std::shared_ptr<StreamFeed> feed = resolver.TakeFeed();
  ASSERT_TRUE(feed);
  EXPECT_TRUE(stream.startsWith(feed->Buffer().Head(stream.size())));

  const QList<QByteArray> requests = sources.Server().Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(streaming::HeaderValue(requests[0], "User-Agent"), "engine-agent");
}

}  // namespace
