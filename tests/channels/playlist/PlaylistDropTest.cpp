/*
 * Drops files, addresses and text on the list of a real window and checks the rows, the cursor,
 * the scroll position and the message boxes that follow. Sources provides the playlists and must
 * stay alive until the drop has ended, because their addresses are read during it. Results are
 * read straight after DragAndDrop returns, so the drop has to finish its work before that. Further
 * tests drop playlists of a server that never answers, close the window in the middle of such a
 * wait, and load the settings folder into a second window to see what was saved.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <functional>
#include <memory>

#include "channels/list/ValueListEditor.h"
#include "platform/forms/BusyScope.h"
#include "platform/forms/SessionEnd.h"
#include "platform/streams/M3uPlaylist.h"
#include "support/DialogWatcher.h"
#include "support/DropOnWidget.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/StreamServers.h"

namespace {

// Where a case's playlists live: files in a folder, documents on a loopback server.
class Sources {
 public:
  QString File(const QString& name, const QByteArray& text) {
    QString path = folder_.File(name);
    WriteWholeFile(path, text);
    return path;
  }
  // The document has to be put on the server before the drop asks for it; an address that was
  // never put there, such as /missing.m3u, serves as the failing case.
  QString Url(const QByteArray& path, const QByteArray& contentType, const QByteArray& text) {
    server_.Put(path, {contentType, text});
    return server_.Url(path);
  }
  // Puts the folder and the server's origin in place of {folder} and {server}.
  QString Expand(QString text) const {
    // The origin comes without a slash at its end, so the patterns bring their own, as in
    // {server}/local/7.ts.
    return text.replace("{folder}", folder_.Path()).replace("{server}", server_.Url({}));
  }

 private:
  TempFolder folder_;
  streaming::DocumentServer server_;
};

// The caller owns the data and keeps it until the drop returns, since DragAndDrop only takes a
// reference.
std::unique_ptr<QMimeData> UriList(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Text as another program's drop brings it: bytes, made into a string on each read.
std::unique_ptr<QMimeData> PlainText(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/plain"), text.toUtf8());
  return data;
}

// The first entry has a comma inside a quoted attribute, so its title starts after the comma that
// follows the closing quote. The last address is relative and resolves against the place the
// playlist came from: local/7.ts becomes {folder}/local/7.ts for a file and
// {server}/lists/local/7.ts for /lists/tv.m3u8.
const QByteArray kChannels =
    "#EXTM3U\n#EXTINF:-1 tvg-id=\"1\" group-title=\"Новости, спорт\",Первый канал\n"
    "http://tv.example/1.ts\n#EXTINF:-1,Россия 24\nhttp://tv.example/24.ts\n"
    "#EXTINF:-1,Местный\nlocal/7.ts\n";

struct DropCase {
  const char* label;
  QStringList entries;        // name=address lines the list holds first
  std::vector<Qt::Key> keys;  // pressed on the list before the drop
  // A function, because the folder's path and the server's address exist only once the test has
  // made its Sources.
  std::function<std::unique_ptr<QMimeData>(Sources&)> drop;
  QStringList expected;  // name|address of every row afterwards
  int expectedRow;
  QStringList messages;
};

// GoogleTest finds this by the argument's type and shows the label for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.label; }

// Starts at 1 to leave out the title row. A blank row comes out as "|", which is also what an
// untouched fresh list gives.
QStringList Rows(const TValueListEditor& list) {
  QStringList rows;
  for (int row = 1; row < list.RowCount(); ++row)
    rows << list.Cells(0, row) + u'|' + list.Cells(1, row);
  return rows;
}

// Puts the texts of all the dialogs seen into one list, so a comparison with a single expected
// text also fails when a second box with a text appears.
QStringList MessagesSeen(const DialogWatcher& dialogs) {
  QStringList texts;
  for (const DialogWatcher::Seen& seen : dialogs.Dialogs()) texts << seen.texts;
  return texts;
}

// The list's rows take the drag and the drop.
bool DragAndDrop(TValueListEditor& list, const QMimeData& data) {
  // The viewport is passed as a pointer, which does not match this overload's reference to a list,
  // so the call goes to the helper for widgets and does not recurse.
  return DragAndDrop(list.viewport(), data);
}

class PlaylistDropTest : public testing::TestWithParam<DropCase> {};

TEST_P(PlaylistDropTest, AppendsTheDroppedChannelsAsAddDoes) {
  const DropCase& c = GetParam();
  TestWindow window;
  window.Form().show();
  TValueListEditor& list = window.List();
  for (const QString& line : c.entries) {
    const qsizetype separator = line.indexOf(u'=');
    list.InsertRow(line.left(separator), line.mid(separator + 1), true);
  }
  for (const Qt::Key key : c.keys) QTest::keyClick(&list, key);
  // Taken after the keys, which may scroll, and before the drop, which must leave the view where
  // it is.
  const int topRow = list.TopRow();
  Sources sources;
  const std::unique_ptr<QMimeData> data = c.drop(sources);
  // Has to exist before the drop, as the boxes appear and are answered while DragAndDrop is still
  // running.
  DialogWatcher dialogs;

  // True means that the list took the drag, not that rows were added: the cases whose playlist
  // cannot be read expect it too.
  EXPECT_TRUE(DragAndDrop(list, *data));

  QStringList expected;
  for (const QString& row : c.expected) expected << sources.Expand(row);
  EXPECT_EQ(Rows(list), expected);
  EXPECT_EQ(list.Row(), c.expectedRow);
  EXPECT_EQ(list.TopRow(), topRow);
  EXPECT_EQ(MessagesSeen(dialogs), c.messages);
}

const QStringList kNoMessage;
const QStringList kConnectionFailed{QStringLiteral("Ошибка подключения.")};

INSTANTIATE_TEST_SUITE_P(
    Drops, PlaylistDropTest,
    testing::Values(
        DropCase{
            "FileOnAFreshListFillsTheBlankRowFirst",
            {},
            {},
            [](Sources& s) { return UriList({QUrl::fromLocalFile(s.File("tv.m3u", kChannels))}); },
            {QStringLiteral("Первый канал|http://tv.example/1.ts"),
             QStringLiteral("Россия 24|http://tv.example/24.ts"),
             QStringLiteral("Местный|{folder}/local/7.ts")},
            1,
            kNoMessage},
        DropCase{"UrlAppendsAfterTheLastRowAndLeavesTheCursor",
                 {"A=a", "B=b", "C=c"},
                 {Qt::Key_Down},
                 [](Sources& s) {
                   // The server calls it plain text, and it is still read as a playlist. The three
                   // rows keep their places and the cursor stays on row 2, where the Down key put
                   // it.
                   return UriList({QUrl(s.Url("/lists/tv.m3u8", "text/plain", kChannels))});
                 },
                 {"A|a", "B|b", "C|c", QStringLiteral("Первый канал|http://tv.example/1.ts"),
                  QStringLiteral("Россия 24|http://tv.example/24.ts"),
                  QStringLiteral("Местный|{server}/lists/local/7.ts")},
                 2,
                 kNoMessage},
        DropCase{"PlainTextHoldingAUrlOfAPlaylistWithoutItsName",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // The path does not end in a playlist's name, so the playlist has to be
                   // recognised from the server's answer. The space before the address and the
                   // line break after it are not part of it.
                   return PlainText(" " + s.Url("/get.php?type=m3u", "audio/x-mpegurl", kChannels) +
                                    "\n");
                 },
                 {"A|a", QStringLiteral("Первый канал|http://tv.example/1.ts"),
                  QStringLiteral("Россия 24|http://tv.example/24.ts"),
                  QStringLiteral("Местный|{server}/local/7.ts")},
                 1,
                 kNoMessage},
        DropCase{"BlankRowInTheMiddleIsFilledFirst",
                 {"A=a", "B=b"},
                 {Qt::Key_Down, Qt::Key_Insert},
                 [](Sources& s) {
                   // Down and Insert put a blank row at 2 and push B to 3. X fills the blank row
                   // and Y goes after B, so the new channels need not end up next to each other.
                   // The text is read without an #EXTM3U line.
                   return UriList({QUrl::fromLocalFile(s.File(
                       "two.m3u",
                       "#EXTINF:-1,X\nhttp://x.example/x\n#EXTINF:-1,Y\nhttp://y.example/y\n"))});
                 },
                 {"A|a", "X|http://x.example/x", "B|b", "Y|http://y.example/y"},
                 2,
                 kNoMessage},
        DropCase{"ChannelsAlreadyInTheListComeInOnce",
                 {"X=http://x.example/x", "Y=http://y.example/y"},
                 {},
                 [](Sources& s) {
                   // Of the six entries, X at x and Y at y are in the list already, and the second
                   // Z at z repeats one from the same playlist. Three are left: Z at z, Y at x and
                   // X at y, added in the playlist's order.
                   return UriList({QUrl::fromLocalFile(s.File(
                       "dup.m3u",
                       "#EXTINF:-1,X\nhttp://x.example/x\n#EXTINF:-1,Z\nhttp://z.example/z\n"
                       "#EXTINF:-1,Y\nhttp://x.example/x\n#EXTINF:-1,X\nhttp://y.example/y\n"
                       "#EXTINF:-1,Z\nhttp://z.example/z\n#EXTINF:-1,Y\nhttp://y.example/y\n"))});
                 },
                 // Only a name and an address both already there make a channel the same.
                 {"X|http://x.example/x", "Y|http://y.example/y", "Z|http://z.example/z",
                  "Y|http://x.example/x", "X|http://y.example/y"},
                 1,
                 kNoMessage},
        DropCase{"HlsPlaylistIsOneStream",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // The #EXT-X-STREAM-INF tag marks a list of variants of one stream, so the
                   // playlist's own address becomes the row and low.m3u8 does not. The name is the
                   // last part of the path.
                   return UriList(
                       {QUrl(s.Url("/live/master.m3u8", "application/vnd.apple.mpegurl",
                                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n"))});
                 },
                 {"A|a", "master.m3u8|{server}/live/master.m3u8"},
                 1,
                 kNoMessage},
        DropCase{"AddressThatIsNoPlaylistIsOneRow",
                 {"A=a"},
                 {},
                 [](Sources&) { return PlainText("mms://live.example.com/tv/news\n"); },
                 {"A|a", "news|mms://live.example.com/tv/news"},
                 1,
                 kNoMessage},
        DropCase{
            "PlainTextTakesEachLineThatIsAnAddress",
            {"A=a"},
            {},
            [](Sources&) {
              // Lines may end in \r\n or \n and have spaces around them. The middle line is
              // skipped without a message, and the names are again the last parts of the paths.
              return PlainText(
                  "mms://live.example.com/tv/one\r\nnot an address\n  rtsp://b.example/two  \n");
            },
            {"A|a", "one|mms://live.example.com/tv/one", "two|rtsp://b.example/two"},
            1,
            kNoMessage},
        DropCase{"NetworkPlaylistKeepsOnlyNetworkEntries",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // An entry that names a local file is left out of a playlist that came over the
                   // network, while the entries after it are still taken.
                   return UriList({QUrl(s.Url("/tv.m3u", "audio/x-mpegurl",
                                              "#EXTINF:-1,Secret\nfile:///etc/passwd\n"
                                              "#EXTINF:-1,Ok\nhttp://tv.example/ok\n"))});
                 },
                 {"A|a", "Ok|http://tv.example/ok"},
                 1,
                 kNoMessage},
        DropCase{"PlaylistWithOnlyLocalEntriesFromTheNetworkChangesNothing",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // With its only entry left out, the playlist yields no channel, which is
                   // reported in the same way as a failed fetch.
                   return UriList({QUrl(s.Url("/tv.m3u", "audio/x-mpegurl",
                                              "#EXTINF:-1,Secret\nfile:///etc/passwd\n"))});
                 },
                 {"A|a"},
                 1,
                 kConnectionFailed},
        DropCase{
            "EmptyPlaylistChangesNothing",
            {},
            {},
            [](Sources& s) { return UriList({QUrl::fromLocalFile(s.File("e.m3u", "#EXTM3U\n"))}); },
            {"|"},
            1,
            kConnectionFailed},
        DropCase{"SeveralFailingAddressesShowOneBox",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // The first and the last address fail, the middle one works. Its three channels
                   // are added all the same, and the two failures share one box.
                   return UriList({QUrl::fromLocalFile(s.Expand("{folder}/gone.m3u")),
                                   QUrl(s.Url("/tv.m3u", "audio/x-mpegurl", kChannels)),
                                   QUrl(s.Expand("{server}/missing.m3u"))});
                 },
                 {"A|a", QStringLiteral("Первый канал|http://tv.example/1.ts"),
                  QStringLiteral("Россия 24|http://tv.example/24.ts"),
                  QStringLiteral("Местный|{server}/local/7.ts")},
                 1,
                 kConnectionFailed},
        DropCase{"PlaylistThatCannotBeFetchedChangesNothing",
                 {"A=a"},
                 {},
                 [](Sources& s) { return UriList({QUrl(s.Expand("{server}/missing.m3u"))}); },
                 {"A|a"},
                 1,
                 kConnectionFailed},
        DropCase{"MissingPlaylistFileChangesNothing",
                 {"A=a"},
                 {},
                 [](Sources& s) {
                   // The path lies in the temporary folder, but no file was written there.
                   return UriList({QUrl::fromLocalFile(s.Expand("{folder}/gone.m3u"))});
                 },
                 {"A|a"},
                 1,
                 kConnectionFailed}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.label; });

TEST(PlaylistDropAgainTest, DroppingThePlaylistAgainAddsOnlyWhatIsNew) {
  TestWindow window;
  window.Form().show();
  Sources sources;
  const QString path = sources.File("tv.m3u", kChannels);
  // Holds only the file's address, not its text, so the second drop of the same data reads the
  // file as rewritten below.
  const std::unique_ptr<QMimeData> data = UriList({QUrl::fromLocalFile(path)});
  ASSERT_TRUE(DragAndDrop(window.List(), *data));
  const QStringList once = Rows(window.List());
  // Three rows and not four: the fresh list's blank row was filled by the first channel.
  ASSERT_EQ(once.size(), 3);
  WriteWholeFile(path, kChannels + "#EXTINF:-1,Новый\nhttp://tv.example/new.ts\n");

  EXPECT_TRUE(DragAndDrop(window.List(), *data));

  EXPECT_EQ(Rows(window.List()),
            once + QStringList{QStringLiteral("Новый|http://tv.example/new.ts")});
}

TEST(PlaylistDragTest, TextWithoutAnAddressIsNotTaken) {
  TestWindow window;
  window.Form().show();
  const std::unique_ptr<QMimeData> data = PlainText("just some words");
  EXPECT_FALSE(DragAndDrop(window.List(), *data));
  // The blank row of the fresh list is still the only one.
  EXPECT_EQ(Rows(window.List()), QStringList{"|"});
}

TEST(PlaylistDragTest, NothingIsTakenWhileTheProgramWaits) {
  TestWindow window;
  window.Form().show();
  Sources sources;
  const std::unique_ptr<QMimeData> data =
      UriList({QUrl::fromLocalFile(sources.File("tv.m3u", kChannels))});
  {
    // Counts as waiting until the end of this block, so it needs a name: an unnamed object would
    // be gone before the next line.
    const BusyScope connecting;
    EXPECT_FALSE(DragAndDrop(window.List(), *data));
  }
  EXPECT_EQ(Rows(window.List()), QStringList{"|"});
}

// Playlists on a server that never answers, one after another in one drop.
QList<QUrl> SilentPlaylists(const streaming::StalledServer& server,
                            std::initializer_list<const char*> names = {"one.m3u", "two.m3u",
                                                                        "three.m3u"}) {
  // Swaps the file name in the server's own address, so each playlist has a path of its own that
  // Asked can be queried for, such as /one.m3u.
  QList<QUrl> urls;
  for (const char* name : names) urls << QUrl(server.Url().replace("live.ts", name));
  return urls;
}

// What a drop of playlists on a server that never answers does to a list holding A.
struct SilentDrop {
  qint64 milliseconds;
  QStringList messages;
  QStringList rows;
};

SilentDrop DropSilentPlaylists(std::initializer_list<const char*> names) {
  // Declared before the window, so the server outlives it and is there for the whole drop.
  const streaming::StalledServer server;
  TestWindow window;
  window.Form().show();
  window.List().InsertRow("A", "a", true);
  const std::unique_ptr<QMimeData> data = UriList(SilentPlaylists(server, names));
  const DialogWatcher dialogs;
  QElapsedTimer dropping;
  dropping.start();
  EXPECT_TRUE(DragAndDrop(window.List(), *data));
  // A braced list is evaluated from left to right, so the time is read before the messages and
  // rows are collected.
  return {dropping.elapsed(), MessagesSeen(dialogs), Rows(window.List())};
}

TEST(PlaylistFetchBoundTest, ASilentServerIsGivenUpOnWithinTheBound) {
  const SilentDrop drop = DropSilentPlaylists({"list.m3u"});
  // A guard against a hang only: the bound itself is the fetch's.
  EXPECT_LT(drop.milliseconds, 20'000);
  EXPECT_EQ(drop.messages, kConnectionFailed);
  EXPECT_EQ(drop.rows, QStringList{"A|a"});
}

TEST(PlaylistFetchBoundTest, ADropHasOneBoundInAllAndOneBox) {
  const SilentDrop drop = DropSilentPlaylists({"one.m3u", "two.m3u", "three.m3u"});
  // Each silent address is given up on after its server has said nothing for a while, and the
  // drop's bound ends the whole of it: three silent addresses take no longer than one bound.
  EXPECT_LT(drop.milliseconds, 11'000);
  // Three addresses fail here, yet the list of messages has one entry.
  EXPECT_EQ(drop.messages, kConnectionFailed);
  EXPECT_EQ(drop.rows, QStringList{"A|a"});
}

struct EndCase {
  const char* label;
  // Runs inside the watch timer while the drop is waiting; the signal cases make no use of the
  // form they are given.
  std::function<void(TForm1&)> request;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

// A close or the session's end while a drop waits for its server: what is left of the drop is
// given up, and the close is carried out with its save.
class PlaylistDropEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(PlaylistDropEndTest, GivesUpTheDropAndClosesWithItsSave) {
  const streaming::StalledServer server;
  // Outlives the block below, because the second window loads what the first one saved in it.
  TempFolder folder;
  {
    TestWindow window(folder.Path());
    window.Form().LoadIniFiles();
    window.Form().show();
    window.List().InsertRow("A", "a", true);
    // Made before the event loop starts, so it is in place when the watch timer calls the request.
    SessionEnd sessionEnd(&window.Form());
    const std::unique_ptr<QMimeData> data = UriList(SilentPlaylists(server));
    bool asked = false;
    QTimer watch;
    // Looks every 5 ms, also during the drop's wait, which therefore has to keep handling events.
    // The request is made once, as soon as the server has been asked for the first playlist, so it
    // falls in the middle of that fetch. When the form has disappeared, exit(0) ends Exec with the
    // 0 expected below.
    watch.callOnTimeout([&] {
      if (!window.Form().isVisible()) QCoreApplication::exit(0);
      if (server.Asked("/one.m3u") && !asked) {
        asked = true;
        GetParam().request(window.Form());
      }
    });
    watch.start(5);
    // A guard against a hang only.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(-1); });
    // Queued so that the drop starts inside Exec's event loop. Called directly, it would do its
    // waiting before the loop ran.
    QTimer::singleShot(0, [&] { DragAndDrop(window.List(), *data); });
    QElapsedTimer timer;
    timer.start();

    EXPECT_EQ(sessionEnd.Exec(), 0);

    EXPECT_LT(timer.elapsed(), 10'000) << "the close came before the drop's bound";
    // The close gives up the remaining addresses as well as the fetch under way: the second
    // playlist is never requested.
    EXPECT_FALSE(server.Asked("/two.m3u"));
    EXPECT_FALSE(window.Form().isVisible());
  }
  // The first window is gone by now, so A can only come from the files that its close wrote.
  TestWindow reloaded(folder.Path());
  reloaded.Form().LoadIniFiles();
  EXPECT_EQ(reloaded.ListEntries(), (Entries{{"A", "a"}}));
}

// By default either signal would end the process, so these cases pass only if the signals are
// handled and lead to the same close as the window's own.
INSTANTIATE_TEST_SUITE_P(
    Ends, PlaylistDropEndTest,
    testing::Values(EndCase{"WindowClose", [](TForm1& window) { window.close(); }},
                    EndCase{"SIGTERM", [](TForm1&) { std::raise(SIGTERM); }},
                    EndCase{"SIGHUP", [](TForm1&) { std::raise(SIGHUP); }}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.label; });

TEST(PlaylistFetchBoundTest, APlaylistPastTheByteBoundIsReadUpToIt) {
  // Long lines, so that the byte bound comes before the entry bound, each of its own channel.
  const auto line = [](int number) {
    // Padding the number to 300 characters gives every line the same length, 18 + 300 + 4 = 322
    // bytes, and a different address, so none is dropped as a repeat.
    return "http://tv.example/" + QByteArray::number(number).rightJustified(300, 'c') + ".ts\n";
  };
  const qsizetype lineSize = line(0).size();
  QByteArray text;
  // Goes on until the text is more than 1 MiB past the bound, so the bound falls inside the
  // document and not at its end.
  for (int number = 0; text.size() <= kMaxPlaylistBytes + qsizetype{1024} * 1024; ++number)
    text += line(number);
  Sources sources;
  const std::unique_ptr<QMimeData> data =
      UriList({QUrl(sources.Url("/huge.m3u", "audio/x-mpegurl", text))});
  TestWindow window;
  window.Form().show();

  EXPECT_TRUE(DragAndDrop(window.List(), *data));

  const int rows = window.List().RowCount() - 1;
  // The integer division leaves out the line that the bound cuts through: with a bound of 1000
  // bytes, three lines of 322 would fit and the 34 bytes left over would give no row.
  EXPECT_EQ(rows, kMaxPlaylistBytes / lineSize);
  // Lines count from 0 and rows from 1, so the last row holds line rows - 1. A line cut short and
  // kept would show up here as a shortened address.
  EXPECT_EQ(window.List().Cells(1, rows), line(rows - 1).trimmed());
}

TEST(PlaylistDropSaveTest, DroppedChannelsAreWrittenAtClose) {
  TempFolder folder;
  Sources sources;
  {
    TestWindow window(folder.Path());
    window.Form().LoadIniFiles();
    window.Form().show();
    const std::unique_ptr<QMimeData> data =
        UriList({QUrl::fromLocalFile(sources.File("tv.m3u", kChannels))});
    ASSERT_TRUE(DragAndDrop(window.List(), *data));
    // The close does the saving, and the block then destroys the window before the second one
    // loads the same folder.
    window.Form().close();
  }
  TestWindow reloaded(folder.Path());
  reloaded.Form().LoadIniFiles();
  // The relative entry was saved with its full path in the playlist's folder, which is not the
  // settings folder; Sources lives on to supply that path.
  EXPECT_EQ(reloaded.ListEntries(),
            (Entries{{QStringLiteral("Первый канал"), "http://tv.example/1.ts"},
                     {QStringLiteral("Россия 24"), "http://tv.example/24.ts"},
                     {QStringLiteral("Местный"), sources.Expand("{folder}/local/7.ts")}}));
}

}  // namespace
