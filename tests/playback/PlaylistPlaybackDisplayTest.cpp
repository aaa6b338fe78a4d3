/*
 * Checks how a channel whose address is a playlist, or carries header fields after a "|", finds a
 * stream that opens. Helper functions start loopback servers, write their addresses into a
 * playlist and return a Served, which pairs the channel's address with whatever must stay alive
 * behind it. The parameterised tests choose that address and expect either playback or exactly one
 * failure message. Two further tests cover an endless playlist, judged by the growth of the
 * process's peak memory, and header fields that must not carry over to the next channel.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include "support/DialogWatcher.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/ServedChannel.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using streaming::Served;
using streaming::ServedCase;

const QByteArray kAgent = "efir-test/1.0 (loopback)";
const QByteArray kReferer = "http://portal.example/tv?a=1";
// The same two values, percent-encoded: "=" and "&" separate names and values here, so the "="
// inside the referer's query is written %3D. Decoded, they must equal kAgent and kReferer, or the
// guarded server refuses the stream.
const QString kGuardedFields =
    "|User-Agent=efir-test%2F1.0%20(loopback)&Referer=http://portal.example/tv?a%3D1";

// What a case keeps running: the playlist's server or folder and the streams it names.
struct Playlist {
  streaming::DocumentServer documents;
  // Filled for a local playlist only; a network one is served from `documents`.
  std::optional<TempFolder> folder;
  // shared_ptr<void> holds servers of different types in one list and still runs the right
  // destructor for each.
  std::vector<std::shared_ptr<void>> streams;
};

// Starts a server and hands a share of it to the playlist. Without that share the server would be
// gone on return, and the address with it.
template <class Server, class... Arguments>
QString Start(Playlist& playlist, Arguments... arguments) {
  auto server = std::make_shared<Server>(arguments...);
  QString url = server->Url();
  playlist.streams.push_back(server);
  return url;
}

QString LiveStream(Playlist& playlist) {
  return Start<streaming::LiveTsServer>(playlist, testmedia::TransportStreamClip());
}

QString DeadStream(Playlist& playlist) { return Start<streaming::ClosedPort>(playlist); }

// Two entries a and b give the header line, then an #EXTINF line before a and another before b.
// The length of -1 is the usual mark of a stream without a known end.
QByteArray Extended(const QStringList& entries) {
  QByteArray text = "#EXTM3U\n";
  for (const QString& entry : entries) text += "#EXTINF:-1,Канал\n" + entry.toUtf8() + "\n";
  return text;
}

// A playlist served at http://127.0.0.1:PORT/list.m3u, with the entries `entries` makes.
Served NetworkPlaylist(const std::function<QStringList(Playlist&)>& entries) {
  auto playlist = std::make_shared<Playlist>();
  // `entries` runs first and starts the streams, since their addresses are needed for the text.
  // The returned Served shares ownership of the playlist, which keeps the server and the streams
  // running.
  playlist->documents.Put("/list.m3u", {"audio/x-mpegurl", Extended(entries(*playlist))});
  return {playlist, playlist->documents.Url("/list.m3u")};
}

Served LocalPlaylist(const std::function<QStringList(Playlist&)>& entries) {
  auto playlist = std::make_shared<Playlist>();
  // The folder is created here and belongs to the playlist, so the file lasts as long as the
  // Served that names it.
  const QString path = playlist->folder.emplace().File(QStringLiteral("каналы.m3u8"));
  WriteWholeFile(path, Extended(entries(*playlist)));
  return {playlist, path};
}

// An HLS stream of the test clip as one segment, at /hls/master.m3u8 (`master`) or
// /hls/media.m3u8.
Served HlsStream(bool master) {
  auto playlist = std::make_shared<Playlist>();
  streaming::DocumentServer& documents = playlist->documents;
  // The playlists name each other relatively: master.m3u8 leads to /hls/media.m3u8 and that to
  // /hls/segment0.ts, so the three have to share one folder. All are served in both cases;
  // `master` decides only where the player starts.
  documents.Put("/hls/segment0.ts",
                {"video/mp2t", ReadWholeFile(testmedia::TransportStreamClip())});
  documents.Put("/hls/media.m3u8",
                {"application/vnd.apple.mpegurl",
                 "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                 "#EXTINF:10.0,\nsegment0.ts\n#EXT-X-ENDLIST\n"});
  documents.Put("/hls/master.m3u8",
                {"application/vnd.apple.mpegurl",
                 "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=320x240\nmedia.m3u8\n"});
  return {playlist, documents.Url(master ? "/hls/master.m3u8" : "/hls/media.m3u8")};
}

Served GuardedStream(const QString& fields) {
  auto server = std::make_shared<streaming::GuardedTsServer>(testmedia::TransportStreamClip(),
                                                             kAgent, kReferer);
  return {server, server->Url() + fields};
}

// Joins the texts of all dialogs into one list, so comparing it with a single text also proves
// that there was no second dialog.
QStringList MessagesSeen(const DialogWatcher& dialogs) {
  QStringList texts;
  for (const DialogWatcher::Seen& seen : dialogs.Dialogs()) texts << seen.texts;
  return texts;
}

class PlaylistPlaysTest : public streaming::ServedChannelTest {};

TEST_P(PlaylistPlaysTest, PlaysTheFirstEntryThatOpens) {
  window_.Choose("Провайдер", served_.address);

  // Checked before the ASSERT below, so that a failed opening also reports what the user was told.
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty()) << MessagesSeen(dialogs_).join(' ').toStdString();
  ASSERT_TRUE(MediaControl) << "the stream opened";
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 8000)) << "position at " << PlaybackWindow::Position();
  EXPECT_TRUE(WaitFor([&] { return picturecheck::ShowsTestPattern(window_.VideoArea()); }, 5000));
  EXPECT_EQ(window_.Form().Caption(), "Провайдер");
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, PlaylistPlaysTest,
    testing::Values(ServedCase{"m3u_url",
                               [] {
                                 return NetworkPlaylist(
                                     [](Playlist& p) { return QStringList{LiveStream(p)}; });
                               }},
                    ServedCase{"m3u_url_after_a_dead_entry",
                               [] {
                                 return NetworkPlaylist([](Playlist& p) {
                                   return QStringList{DeadStream(p), LiveStream(p)};
                                 });
                               }},
                    ServedCase{"m3u_url_whose_entries_carry_their_own_fields",
                               [] {
                                 return NetworkPlaylist([](Playlist& p) {
                                   const QString guarded = Start<streaming::GuardedTsServer>(
                                       p, testmedia::TransportStreamClip(), kAgent, kReferer);
                                   // Both entries lead to the same server. It refuses the bare
                                   // one, so the channel plays only if the second entry's own
                                   // fields are sent with it.
                                   return QStringList{guarded, guarded + kGuardedFields};
                                 });
                               }},
                    ServedCase{"local_m3u_naming_a_local_clip",
                               [] {
                                 return LocalPlaylist([](Playlist&) {
                                   return QStringList{testmedia::TransportStreamClip()};
                                 });
                               }},
                    ServedCase{"hls_media_playlist", [] { return HlsStream(false); }},
                    ServedCase{"hls_master_playlist", [] { return HlsStream(true); }},
                    ServedCase{"header_fields_the_server_wants",
                               [] { return GuardedStream(kGuardedFields + "&X-Extra=1"); }}),
    streaming::ServedCaseName);

class PlaylistFailsTest : public streaming::ServedChannelTest {};

TEST_P(PlaylistFailsTest, SaysTheConnectionFailed) {
  window_.Choose("Провайдер", served_.address);

  // One message for the whole channel, even where two entries failed one after the other.
  EXPECT_EQ(MessagesSeen(dialogs_), QStringList{"Ошибка подключения."});
  EXPECT_FALSE(MediaControl);
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, PlaylistFailsTest,
    testing::Values(
        ServedCase{"no_entry_opens",
                   [] {
                     return NetworkPlaylist([](Playlist& p) {
                       return QStringList{DeadStream(p), DeadStream(p)};
                     });
                   }},
        // The same clip plays from a local playlist (above); from the network it may not.
        ServedCase{"network_playlist_naming_local_files",
                   [] {
                     return NetworkPlaylist([](Playlist&) {
                       const QString clip = testmedia::TransportStreamClip();
                       // The clip is named both as a plain path and as a file: address, and
                       // neither form may open.
                       return QStringList{clip, QUrl::fromLocalFile(clip).toString()};
                     });
                   }},
        ServedCase{"header_server_without_its_fields", [] { return GuardedStream({}); }},
        ServedCase{"header_server_with_another_agent",
                   [] {
                     // The referer is the right one, so the agent alone is what the server objects
                     // to.
                     return GuardedStream(
                         "|User-Agent=someone-else&Referer=http://portal.example/tv?a%3D1");
                   }}),
    streaming::ServedCaseName);

// The peak of this process's resident memory so far, in bytes; the engine runs in it too.
qint64 PeakResidentBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The kernel gives this figure in kB: 204800 becomes 209715200 bytes. Being a peak, it still
    // counts memory that has been freed since.
    if (line.startsWith("VmHWM:"))
      return line.sliced(6).trimmed().split(' ').first().toLongLong() * 1024;
  }
  return -1;
}

// Room for a playlist's text and entries within the bounds; the engine reading on took
// gigabytes. AddressSanitizer pads every block and holds freed ones back for a while.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kBoundedGrowth = qint64{512} * 1024 * 1024;
#else
constexpr qint64 kBoundedGrowth = qint64{128} * 1024 * 1024;
#endif

// The engine would read a playlist whole, however long: an endless one grew the process by
// hundreds of megabytes a second, as a channel's address or as an entry of its playlist. Only
// what lies within the playlist bounds is read, and a playlist in a playlist is passed over.
class PlaylistBoundTest : public testing::TestWithParam<bool> {
 protected:
  // With the parameter false the endless playlist is the channel's address itself. With true it is
  // the first entry of an outer playlist, and the live stream after it is reached only if the
  // endless one is passed over.
  QString Address() {
    if (!GetParam()) return endless_.Url();
    outer_.Put("/list.m3u", {"audio/x-mpegurl", Extended({endless_.Url(), live_.Url()})});
    return outer_.Url("/list.m3u");
  }

  // The order matters: members are built as declared, and endless_ needs the addresses of live_
  // and dead_ for its text.
  const streaming::LiveTsServer live_{testmedia::TransportStreamClip()};
  const streaming::ClosedPort dead_;
  const streaming::EndlessPlaylistServer endless_{
      "#EXTM3U\n#EXTINF:-1,Канал\n" + live_.Url().toUtf8() + "\n", dead_.Url().toUtf8()};
  streaming::DocumentServer outer_;
};

TEST_P(PlaylistBoundTest, PlaysWhatLiesWithinTheBounds) {
  const QString address = Address();
  DialogWatcher dialogs;
  PlaybackWindow window;
  // The engine, its decoders and its pictures take their memory before the peak is read.
  window.Choose("Канал", live_.Url());
  ASSERT_TRUE(PlaybackWindow::Advances(1.0, 8000)) << "the stream alone plays";
  const qint64 before = PeakResidentBytes();
  // A failed reading is -1, which would make the growth measured below meaningless.
  ASSERT_GT(before, 0);

  window.Choose("Провайдер", address);

  EXPECT_LT(PeakResidentBytes() - before, kBoundedGrowth);
  EXPECT_TRUE(dialogs.Dialogs().isEmpty()) << MessagesSeen(dialogs).join(' ').toStdString();
  ASSERT_TRUE(MediaControl) << "the live entry opened";
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 8000)) << "position at " << PlaybackWindow::Position();
}

INSTANTIATE_TEST_SUITE_P(Loopback, PlaylistBoundTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "endless_playlist_in_a_playlist"
                                             : "endless_playlist";
                         });

// A player kept for the next channel must not send the fields of the one before.
TEST(HeaderFieldsTest, GoWithTheirOwnChannelOnly) {
  const streaming::GuardedTsServer server(testmedia::TransportStreamClip(), kAgent, kReferer);
  DialogWatcher dialogs;
  PlaybackWindow window;

  window.Choose("С полями", server.Url() + kGuardedFields);
  ASSERT_TRUE(MediaControl) << "the stream with its fields opened";
  // The same server and address as before, now without fields. Fields left over from the first
  // channel would let it open, and no message would appear. The ASSERT above matters for this: it
  // shows that the server does serve a request with the right fields.
  window.Choose("Без полей", server.Url());

  EXPECT_EQ(MessagesSeen(dialogs), QStringList{"Ошибка подключения."});
  EXPECT_FALSE(MediaControl);
}

}  // namespace
