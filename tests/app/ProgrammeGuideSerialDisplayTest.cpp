/*
 * Writes an XMLTV file of six one-hour programmes around the present hour, loads it through the
 * global guide, and presses real keys in full screen. The results are read from the text of the
 * banner and the overlay, and for the overlay from the pixels on the screen too. The file and its
 * address must be in place before SetUp starts the guide, and the list must be filled before that
 * as well. Expected times are all worked out from `hour_`, the start of the present hour.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include "app/ChannelBanner.h"
#include "app/CurrentChannel.h"
#include "app/GuideOverlay.h"
#include "channels/GuideSettings.h"
#include "channels/guide/ProgrammeGuide.h"
#include "support/RealInput.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/WindowManager.h"
#include "support/XmltvText.h"
#include "support/streaming/FullScreenWatch.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

// What is on, in full screen: the banner's programme lines and the guide over the picture, with
// the keys pressed as the user presses them, under a window manager. They run alone.

namespace {

constexpr std::int64_t kHour = 3600;

QString Clock(std::int64_t time) {
  return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("HH:mm"));
}

class ProgrammeGuideDisplayTest : public testing::Test {
 protected:
  ProgrammeGuideDisplayTest() {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // Rounds down to a whole hour: 7,250 seconds would give 7,200.
    hour_ = now - now % kHour;
    XmltvText guide;
    guide.Channel("first.ru", QStringLiteral("Первый канал"));
    guide.Channel("euronews", QStringLiteral("Euronews"));
    // Programme i starts i - 1 hours after `hour_`: number 0 is already over, number 1 is on now,
    // and number 2 is next. Only the first channel gets programmes; Euronews is in the guide with
    // none.
    for (int i = 0; i < 6; ++i) {
      guide.Programme("first.ru", hour_ + (i - 1) * kHour, hour_ + i * kHour,
                      QStringLiteral("Первый %1").arg(i), QStringLiteral("Описание %1").arg(i));
    }
    const QString file = folder_.File("guide.xml");
    WriteWholeFile(file, guide.Take());
    GuideAddresses = {file};
  }
  ~ProgrammeGuideDisplayTest() override {
    // The guide and its addresses are globals, so they are cleared for the next test. This body
    // runs before the members are destroyed, so the guide goes while the list it was started with
    // still exists.
    Guide.reset();
    GuideAddresses.clear();
  }

  void SetUp() override {
    // A title bar above the window shows that the window manager has taken it over.
    ASSERT_TRUE(WaitFor([&] { return Form().windowHandle()->frameMargins().top() > 0; }, 10'000));
    const QString clip = testmedia::PlainColourClip();
    for (const char* name : {"Первый канал HD", "Euronews", "Россия 1"})
      List().InsertRow(QString::fromUtf8(name), clip, true);
    // Started once the list has its rows, then waited for, so that no test looks at a guide still
    // being loaded.
    StartGuide(List());
    ASSERT_TRUE(WaitFor([] { return !Guide->Working(); }, 20'000));
  }

  // The leading :: reaches the shared helper; without it the method's own name would hide that
  // function.
  void WatchFullScreen(int row) { ::WatchFullScreen(*window_, row); }

  // Gives an empty text both when there is no banner and when it is hidden, so waiting for an
  // empty text is waiting for the banner to go.
  static QString Banner() {
    const ChannelBanner* banner = TopLevel<ChannelBanner>();
    return banner && banner->isVisible() ? banner->Text() : QString();
  }

  // Needs an overlay that exists already: the first use in a test must check
  // TopLevel<GuideOverlay>() beforehand, as the pointer is followed unchecked.
  static const GuideOverlay& Overlay() { return *TopLevel<GuideOverlay>(); }

  // The share of the overlay's pixels on the screen that are its dark ground, and light.
  std::pair<double, double> OverlayOnScreen() {
    const QRect area = Overlay().geometry();
    // Window 0 is the whole screen, so this takes what is really shown in that area, not what the
    // widget would paint by itself.
    const QImage shown =
        Form().screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int dark = 0;
    int light = 0;
    // Looks at every second pixel both ways, a quarter of them, and the divisor below is halved
    // twice to match: 800 by 400 gives 80,000 samples.
    for (int y = 0; y < shown.height(); y += 2) {
      for (int x = 0; x < shown.width(); x += 2) {
        const QColor colour = shown.pixelColor(x, y);
        dark += colour.lightness() < 30 ? 1 : 0;
        light += colour.lightness() > 200 ? 1 : 0;
      }
    }
    const double pixels = (shown.width() / 2.0) * (shown.height() / 2.0);
    return {dark / pixels, light / pixels};
  }

  TForm1& Form() { return window_->Form(); }
  TValueListEditor& List() { return *Form().ValueListEditor1; }

  TempFolder folder_;
  std::int64_t hour_ = 0;
  WindowManager windowManager_;
  // Declared after the window manager, so the window is made when the manager is there and
  // destroyed before it.
  std::optional<PlaybackWindow> window_{std::in_place};
};

TEST_F(ProgrammeGuideDisplayTest, TheBannerShowsNowAndNextAndIAddsTheDescriptionForEightSeconds) {
  WatchFullScreen(2);
  Press("Up");
  // %2 appears twice because the present programme ends when the next begins. With `hour_` at
  // 14:00 the lines read "Сейчас 14:00–15:00 Первый 1" and "Далее 15:00 Первый 2".
  const QString nowAndNext =
      QStringLiteral("1 Первый канал HD\nСейчас %1–%2 Первый 1\nДалее %2 Первый 2")
          .arg(Clock(hour_), Clock(hour_ + kHour));
  EXPECT_TRUE(WaitFor([&] { return Banner() == nowAndNext; }, 3000)) << Banner().toStdString();
  const ChannelBanner* banner = TopLevel<ChannelBanner>();
  EXPECT_GT(banner->height(), Form().screen()->geometry().height() / 6) << "several lines";

  // The first banner must be gone before i is pressed, or its remaining time would be mixed into
  // the measurement.
  ASSERT_TRUE(WaitFor([&] { return Banner().isEmpty(); }, 8000));
  QElapsedTimer shown;
  Press("i");
  shown.start();
  EXPECT_TRUE(
      WaitFor([&] { return Banner() == nowAndNext + QStringLiteral("\nОписание 1"); }, 3000))
      << Banner().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Banner().isEmpty(); }, 12'000));
  // The clock starts only after the key press returns, so the limit is set half a second under the
  // eight.
  EXPECT_GE(shown.elapsed(), 7500);

  // Back to row 2, whose channel has no programmes in the guide.
  Press("Down");
  EXPECT_TRUE(WaitFor(
      [&] { return Banner() == QStringLiteral("2 Euronews\nНет данных о передачах"); }, 3000))
      << Banner().toStdString();
}

TEST_F(ProgrammeGuideDisplayTest, GOpensTheGuideOverThePictureWhichTakesTheKeysUntilItCloses) {
  WatchFullScreen(1);
  Press("g");
  ASSERT_TRUE(WaitFor([&] { return TopLevel<GuideOverlay>() && Overlay().isVisible(); }, 3000));
  const QString first = QStringLiteral("1 Первый канал HD   %1 Первый 1   %2 Первый 2")
                            .arg(Clock(hour_), Clock(hour_ + kHour));
  EXPECT_EQ(Overlay().Lines(),
            (QStringList{"", first, "2 Euronews", QStringLiteral("3 Россия 1"),
                         QStringLiteral("%1–%2 Первый 1").arg(Clock(hour_), Clock(hour_ + kHour)),
                         QStringLiteral("Описание 1")}));
  ASSERT_TRUE(WaitFor([&] { return OverlayOnScreen().first > 0.5; }, 3000)) << "its ground";
  EXPECT_GT(OverlayOnScreen().second, 0.002) << "its letters";

  // Left and Right step through the chosen channel's programmes.
  Press("Right Right Left Left Left");
  // The choice starts at the present programme, 1: two steps right reach 3 and three steps left
  // end at 0, the one already over.
  EXPECT_TRUE(WaitFor(
      [&] {
        return Overlay().Lines().at(4) ==
               QStringLiteral("%1–%2 Первый 0").arg(Clock(hour_ - kHour), Clock(hour_));
      },
      3000));
  // Letters filter the channels by name, BackSpace takes one back; the channel keys stay the
  // guide's meanwhile.
  Press("e u");
  // Rows keep their numbers from the full list, so the one match is row 2, not row 1.
  EXPECT_TRUE(WaitFor([&] { return Overlay().Rows() == std::vector<int>{2}; }, 3000));
  EXPECT_EQ(Overlay().Lines().at(0), "eu");
  Press("BackSpace BackSpace");
  EXPECT_TRUE(WaitFor([&] { return Overlay().Rows() == (std::vector<int>{1, 2, 3}); }, 3000));
  Press("Down Down");
  EXPECT_TRUE(WaitFor([&] { return Overlay().ChosenRow() == 3; }, 3000));
  // Moving through the guide does not change the channel; only Return does, and it closes the
  // guide too.
  EXPECT_EQ(CurrentChannelName, QStringLiteral("Первый канал HD"));
  Press("Return");
  EXPECT_TRUE(WaitFor([&] { return CurrentChannelName == QStringLiteral("Россия 1"); }, 3000));
  EXPECT_FALSE(Overlay().isVisible());

  // Closed by Esc or g; then the keys are full screen's again.
  for (const char* close : {"Escape", "g"}) {
    Press("g");
    ASSERT_TRUE(WaitFor([&] { return Overlay().isVisible(); }, 3000));
    Press(close);
    ASSERT_TRUE(WaitFor([&] { return !Overlay().isVisible(); }, 3000));
    EXPECT_TRUE(Form().isFullScreen());
  }
  // From row 3 Up now switches to row 2, which shows that the key no longer belongs to the guide.
  Press("Up");
  EXPECT_TRUE(WaitFor([&] { return CurrentChannelName == "Euronews"; }, 3000));
}

}  // namespace
