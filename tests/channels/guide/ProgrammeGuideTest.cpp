/*
 * Drops a playlist or a guide on the list, lets a loopback server hand out the documents, and asks
 * Guide what is on at a row. The fixture loads the form's files and starts the guide on the list;
 * the tests then run the event loop until the expected title appears or the guide stops working.
 * Guide, GuideAddresses and GuideFetchSchedule are globals: the fixture clears the first two, and
 * the test that changes the schedule puts it back. A restart is played by resetting Guide and
 * calling StartGuide again.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include "channels/ChannelFile.h"
#include "channels/GuideSettings.h"
#include "channels/guide/GuideCacheFolder.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/playlist/PlaylistImport.h"
#include "support/DialogWatcher.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"
#include "support/XmltvText.h"
#include "support/streaming/PlaylistServers.h"

// The guide of the list as the user gets it: named by a dropped playlist or dropped itself,
// fetched from a loopback server, read off the GUI thread, kept for the next start.

namespace {

constexpr std::int64_t kHour = 3600;

// Two channels with an hour's programme each hour from an hour ago: "<name> 0" ran before now,
// "<name> 1" is on now.
QByteArray TwoChannelGuide(std::int64_t now) {
  XmltvText guide;
  guide.Channel("first.ru", QStringLiteral("Первый канал"));
  guide.Channel("ntv", QStringLiteral("НТВ"));
  // Rounded down to the full hour. At 12:20 programme 0 runs from 11:00 to 12:00, programme 1 from
  // 12:00 to 13:00, and programme 9 ends at 21:00. A guide made for an hour earlier moves
  // everything back by one hour, so programme 2 is the one on now; several tests tell a new guide
  // from the old one that way.
  const std::int64_t hour = now - now % kHour;
  for (const auto& [id, name] : {std::pair{"first.ru", "Первый"}, std::pair{"ntv", "НТВ"}}) {
    for (int i = 0; i < 10; ++i) {
      const QString title = QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(i);
      guide.Programme(id, hour + (i - 1) * kHour, hour + i * kHour, title,
                      QStringLiteral("О ") + title);
    }
  }
  return guide.Take();
}

class ProgrammeGuideTest : public testing::Test {
 protected:
  ProgrammeGuideTest() {
    window_.Form().LoadIniFiles();
    StartGuide(window_.List());
  }
  ~ProgrammeGuideTest() override {
    // The body of the destructor runs before the members go, so the guide ends while its list's
    // window and the server are still there.
    Guide.reset();
    GuideAddresses.clear();
  }

  // Serves the guide plain or gzip, and a playlist naming it; the playlist's address.
  QString ServePlaylist(bool gzip) {
    const QByteArray path = gzip ? "/epg.xml.gz" : "/epg.xml";
    server_.Put(path, {gzip ? "application/gzip" : "text/xml",
                       gzip ? Gzipped(TwoChannelGuide(now_)) : TwoChannelGuide(now_)});
    guideUrl_ = server_.Url(path);
    // Only the first channel carries a tvg-id, so the second can be matched by its name alone, and
    // the third is in no guide and must stay without programmes.
    server_.Put("/list.m3u",
                {"audio/x-mpegurl",
                 "#EXTM3U url-tvg=\"" + guideUrl_.toUtf8() +
                     "\"\n"
                     "#EXTINF:-1 tvg-id=\"first.ru\" tvg-logo=\"http://l.example/1.png\",Первый\n"
                     "http://tv.example/1.ts\n#EXTINF:-1,НТВ HD\nhttp://tv.example/ntv.ts\n"
                     "#EXTINF:-1,Россия 1\nhttp://tv.example/r1.ts\n"});
    return server_.Url("/list.m3u");
  }

  static bool WaitUntilRead() {
    // The event loop runs during the wait. False means that the guide was still at work after 20
    // seconds.
    return QTest::qWaitFor([] { return !Guide->Working(); }, 20'000);
  }

  static QString NowOn(int row, std::int64_t time) {
    // The title is empty when nothing is known for the row at that time, so the tests can wait for
    // it to become non-empty.
    const NowAndNext programmes = Guide->At(row, time);
    return programmes.now ? programmes.now->title : QString();
  }

  TestWindow window_;
  streaming::DocumentServer server_;
  DialogWatcher dialogs_;
  // Taken once, so the guide's text and the questions put to it speak of the same moment even if
  // the hour turns during a test.
  const std::int64_t now_ = QDateTime::currentSecsSinceEpoch();
  QString guideUrl_;
};

class GuideOfADroppedPlaylistTest : public ProgrammeGuideTest,
                                    public testing::WithParamInterface<bool> {};

TEST_P(GuideOfADroppedPlaylistTest, ShowsNowAndNextOfChannelsMatchedByIdAndByName) {
  ImportDropped(window_.List(), {ServePlaylist(GetParam())});
  // The heading row counts too: one and the three channels make four.
  ASSERT_EQ(window_.List().RowCount(), 4);
  EXPECT_EQ(GuideAddresses, QStringList{guideUrl_});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !NowOn(1, now_).isEmpty(); }, 20'000));
  const NowAndNext first = Guide->At(1, now_);
  EXPECT_EQ(first.now->title, QStringLiteral("Первый 1"));
  EXPECT_EQ(first.now->description, QStringLiteral("О Первый 1"));
  ASSERT_TRUE(first.next);
  EXPECT_EQ(first.next->title, QStringLiteral("Первый 2"));
  EXPECT_EQ(NowOn(2, now_), QStringLiteral("НТВ 1"));  // "НТВ HD" by its name
  const NowAndNext unknown = Guide->At(3, now_);
  EXPECT_FALSE(unknown.now || unknown.next);
  const QList<QByteArray> requests = server_.Requests();
  ASSERT_FALSE(requests.isEmpty());
  // The request for the guide has to offer gzip even when the served guide is plain; the
  // playlist's own request does not count, as its path is another.
  EXPECT_TRUE(std::ranges::any_of(requests, [](const QByteArray& request) {
    return request.contains("/epg.xml") &&
           streaming::HeaderValue(request, "Accept-Encoding").contains("gzip");
  }));
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());

  window_.Form().SaveIniFiles();
  const QByteArray file = ReadWholeFile(ChannelFile->FileName());
  // Either kind of line end is accepted, but the section must be whole and unbroken.
  EXPECT_TRUE(file.contains("[Guide]\r\nCount=1\r\nUrl1=" + guideUrl_.toUtf8() + "\r\n") ||
              file.contains("[Guide]\nCount=1\nUrl1=" + guideUrl_.toUtf8() + "\n"))
      << file.toStdString();
  EXPECT_TRUE(file.contains("Name1=") && file.contains("Url3=http://tv.example/r1.ts"));
  EXPECT_FALSE(file.contains("tvg") || file.contains("first.ru")) << "ties are kept elsewhere";

  // Dropping the playlist again adds no guide.
  ImportDropped(window_.List(), {server_.Url("/list.m3u")});
  EXPECT_EQ(GuideAddresses, QStringList{guideUrl_});
}

INSTANTIATE_TEST_SUITE_P(Guides, GuideOfADroppedPlaylistTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Gzip" : "Plain";
                         });

TEST_F(ProgrammeGuideTest, AfterARestartTheKeptIndexAnswersAtOnceWithoutAFetch) {
  ImportDropped(window_.List(), {ServePlaylist(true)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !NowOn(1, now_).isEmpty(); }, 20'000));
  ASSERT_TRUE(WaitUntilRead());
  // Counted only once the guide is idle, so that no late request of the first run can raise the
  // number afterwards.
  const qsizetype requests = server_.Requests().size();

  Guide.reset();
  // With the guide gone from the server, the answers below can come only from what was kept.
  server_.Remove("/epg.xml.gz");
  StartGuide(window_.List());
  // Asked with no wait after StartGuide, so the kept index has to be in place when that call
  // returns.
  EXPECT_EQ(NowOn(1, now_), QStringLiteral("Первый 1"));
  EXPECT_EQ(NowOn(2, now_), QStringLiteral("НТВ 1"));
  // The playlist's tvg-id and logo are found by the channel's address, and they too have to
  // outlast the restart.
  EXPECT_EQ(Guide->TieOf("http://tv.example/1.ts"),
            (GuideTie{"first.ru", {}, "http://l.example/1.png"}));
  ASSERT_TRUE(WaitUntilRead());
  EXPECT_EQ(server_.Requests().size(), requests) << "a copy younger than 12 hours is kept";
}

TEST_F(ProgrammeGuideTest, AtStartAKeptCopyOlderThanTwelveHoursIsFetchedAgain) {
  ImportDropped(window_.List(), {ServePlaylist(false)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !NowOn(1, now_).isEmpty(); }, 20'000));
  ASSERT_TRUE(WaitUntilRead());
  Guide.reset();
  const QDir cache(GuideCacheFolder());
  const QStringList copies = cache.entryList({QStringLiteral("guide-*.xmltv")});
  ASSERT_EQ(copies.size(), 1);
  QFile copy(cache.filePath(copies.front()));
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
  // The age of a copy is told by its file's modification time, so setting that 13 hours back takes
  // it past the limit of 12 without waiting. The guide was reset before this, so none is running
  // while its copy is changed.
  ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTime().addSecs(-13 * kHour),
                               QFileDevice::FileModificationTime));
  copy.close();

  // In this guide programme 2 is on at now_, while the kept one would answer with programme 1, so
  // the title awaited below proves a new fetch.
  server_.Put("/epg.xml", {"text/xml", TwoChannelGuide(now_ - kHour)});
  StartGuide(window_.List());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return NowOn(1, now_) == QStringLiteral("Первый 2"); }, 20'000));
}

TEST_F(ProgrammeGuideTest, AGuideThatCannotBeFetchedOrReadKeepsTheLastIndex) {
  ImportDropped(window_.List(), {ServePlaylist(false)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !NowOn(1, now_).isEmpty(); }, 20'000));
  ASSERT_TRUE(WaitUntilRead());
  // The title is built from entities declared in the document itself: b stands for eight times a,
  // and a for ten letters, which would make 80. Such a guide must not replace the index already
  // read.
  const QByteArray bomb =
      "<!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<tv><programme start=\"20260601120000\" channel=\"first.ru\"><title>&b;</title>"
      "</programme></tv>";
  // Two failures in turn: first a text that is fetched but not accepted, then, for the empty
  // optional, no document at all.
  for (const auto& served : {std::optional<QByteArray>(bomb), std::optional<QByteArray>()}) {
    if (served)
      server_.Put("/epg.xml", {"text/xml", *served});
    else
      server_.Remove("/epg.xml");
    Guide->Refresh();
    ASSERT_TRUE(WaitUntilRead());
    EXPECT_EQ(NowOn(1, now_), QStringLiteral("Первый 1"));
  }
}

TEST_F(ProgrammeGuideTest, AFailedFetchIsTriedAgainAndARunningProgramFetchesAgainOnSchedule) {
  const GuideSchedule normal = GuideFetchSchedule;
  // Seconds in place of the usual times, so that both the second try and the scheduled fetch fall
  // within the waits of 10 seconds below. The guide started by the fixture is replaced after the
  // change, so the new one begins with these times.
  GuideFetchSchedule = {std::chrono::seconds(3), std::chrono::seconds(1)};
  Guide.reset();
  StartGuide(window_.List());
  const QString playlist = ServePlaylist(false);
  // ServePlaylist has put the guide up as well. Taking it away makes the first fetch fail, while
  // the playlist can still be dropped.
  server_.Remove("/epg.xml");
  ImportDropped(window_.List(), {playlist});
  ASSERT_TRUE(WaitUntilRead());
  EXPECT_TRUE(NowOn(1, now_).isEmpty());

  server_.Put("/epg.xml", {"text/xml", TwoChannelGuide(now_)});
  EXPECT_TRUE(QTest::qWaitFor([&] { return NowOn(1, now_) == QStringLiteral("Первый 1"); }, 10'000))
      << "the failed fetch was not tried again";
  // A guide an hour older: what is on now is its next programme.
  server_.Put("/epg.xml", {"text/xml", TwoChannelGuide(now_ - kHour)});
  EXPECT_TRUE(QTest::qWaitFor([&] { return NowOn(1, now_) == QStringLiteral("Первый 2"); }, 10'000))
      << "the guide was not fetched again while the program ran";
  Guide.reset();
  // The schedule is shared by the whole process, so the tests that follow need the usual times
  // back.
  GuideFetchSchedule = normal;
}

TEST_F(ProgrammeGuideTest, AGuideFileOrAddressDroppedOnTheListIsKeptAsAGuide) {
  const TempFolder folder;
  // Told by content: a gzip guide under a name that says nothing, and a plain one served as text.
  const QString file = folder.File("programmes.dat");
  WriteWholeFile(file, Gzipped(TwoChannelGuide(now_)));
  server_.Put("/guide", {"text/plain", TwoChannelGuide(now_)});
  // This row comes from no playlist and so has no tvg-id; it is matched by name, with HD left out
  // of account.
  window_.Fill({{QStringLiteral("Первый канал HD"), "http://tv.example/1.ts"}});
  ImportDropped(window_.List(), {file, server_.Url("/guide")});
  EXPECT_EQ(GuideAddresses, (QStringList{file, server_.Url("/guide")}));
  // The heading row and the one channel filled in above.
  EXPECT_EQ(window_.List().RowCount(), 2) << "a guide adds no channel";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !NowOn(1, now_).isEmpty(); }, 20'000));
  EXPECT_EQ(NowOn(1, now_), QStringLiteral("Первый 1"));

  // A guide already kept is not added a second time, so the count stays at two.
  ImportDropped(window_.List(), {file});
  EXPECT_EQ(GuideAddresses.size(), 2);
}

}  // namespace
