#include "app/ChannelDetails.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTest>

#include "channels/GuideSettings.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/playlist/PlaylistImport.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "support/XmltvText.h"

// What the desktop's player widgets are told of the playing channel: the logo its playlist
// named and the programme the guide has on now.

namespace {

constexpr std::int64_t kHour = 3600;

void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

class ChannelDetailsTest : public testing::Test {
 protected:
  ChannelDetailsTest() { window_.Form().LoadIniFiles(); }
  ~ChannelDetailsTest() override {
    Guide.reset();
    GuideAddresses.clear();
  }

  // A playlist of two channels, the first with a logo, naming a guide of the first alone.
  void DropPlaylistWithGuide() {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    XmltvText guide;
    guide.Channel(QStringLiteral("first.ru"), QStringLiteral("Первый канал"));
    guide.Programme(QStringLiteral("first.ru"), now - kHour, now + kHour,
                    QStringLiteral("Новости"));
    Write(folder_.File("epg.xml"), guide.Take());
    Write(folder_.File("list.m3u"),
          "#EXTM3U url-tvg=\"" + folder_.File("epg.xml").toUtf8() +
              "\"\n#EXTINF:-1 tvg-id=\"first.ru\" tvg-logo=\"http://l.example/1.png\",Первый\n"
              "http://tv.example/1.ts\n#EXTINF:-1,Другой\nhttp://tv.example/2.ts\n");
    StartGuide(window_.List());
    ImportDropped(window_.List(), {folder_.File("list.m3u")});
  }

  TempFolder folder_;
  TestWindow window_;
};

TEST_F(ChannelDetailsTest, TellTheLogoAndTheProgrammeOnNowWhereTheyAreKnown) {
  DropPlaylistWithGuide();
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return !DetailsOf(1, QStringLiteral("http://tv.example/1.ts")).programme.isEmpty(); },
      20'000));
  const ChannelDetails first = DetailsOf(1, QStringLiteral("http://tv.example/1.ts"));
  EXPECT_EQ(first.logoUrl, QStringLiteral("http://l.example/1.png"));
  EXPECT_EQ(first.programme, QStringLiteral("Новости"));

  const ChannelDetails second = DetailsOf(2, QStringLiteral("http://tv.example/2.ts"));
  EXPECT_TRUE(second.logoUrl.isEmpty() && second.programme.isEmpty());
  // A channel in no row has no programme, but keeps its logo.
  EXPECT_EQ(DetailsOf(0, QStringLiteral("http://tv.example/1.ts")).logoUrl,
            QStringLiteral("http://l.example/1.png"));
}

TEST_F(ChannelDetailsTest, WithoutAGuideTellNothing) {
  EXPECT_TRUE(DetailsOf(1, QStringLiteral("http://tv.example/1.ts")).logoUrl.isEmpty());
}

}  // namespace
