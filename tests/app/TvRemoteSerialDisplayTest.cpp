#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <map>
#include <optional>

#include "app/ChannelBanner.h"
#include "app/CurrentChannel.h"
#include "app/SoundLevel.h"
#include "playback/ReadyNeighbours.h"
#include "support/DialogWatcher.h"
#include "support/RealInput.h"
#include "support/WindowManager.h"
#include "support/streaming/FullScreenWatch.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

// The keys of a TV remote in full screen, pressed as the user presses them, under a window
// manager. These tests start one on the test run's display, so they run alone.

namespace {

class TvRemoteTest : public testing::Test {
 protected:
  // The body of a destructor runs before the members go, so the window still exists here. Without
  // the reset a test that ends at 85 % would hand that volume to the next test in the same
  // process.
  ~TvRemoteTest() override {
    SoundVolume = kFullVolume;
    SoundOff = false;
  }

  // Channels named "Канал <row>", all playing `clip`, but the rows whose address is given.
  void Fill(int channels, const std::map<int, QString>& addresses = {},
            const QString& clip = testmedia::TransportStreamClip()) {
    // A top margin above zero shows that the window manager has put its frame on the window. A
    // failed ASSERT leaves just this function; the calling test goes on.
    ASSERT_TRUE(WaitFor([&] { return Form().windowHandle()->frameMargins().top() > 0; }, 10'000));
    for (int row = 1; row <= channels; ++row) {
      const auto given = addresses.find(row);
      List().InsertRow(QString("Канал %1").arg(row),
                       given != addresses.end() ? given->second : clip, true);
    }
  }

  // Plays the row as a double click does and takes the picture full screen.
  void WatchFullScreen(int row) { ::WatchFullScreen(*window_, row); }

  bool Plays(int row, int milliseconds = 3000) {
    return WaitFor(
        [&] {
          return List().Row() == row && CurrentChannelName == QString("Канал %1").arg(row) &&
                 Form().Caption() == CurrentChannelName;
        },
        milliseconds);
  }

  static const ChannelBanner* TheBanner() { return TopLevel<ChannelBanner>(); }

  // A hidden or absent banner gives an empty string, so a test can compare text without asking
  // about visibility first.
  QString Banner() {
    const ChannelBanner* banner = TheBanner();
    return banner && banner->isVisible() ? banner->Text() : QString();
  }

  // The part of the screen at its middle.
  QImage ScreenMiddle() {
    const QRect screen = Form().screen()->geometry();
    return Form()
        .screen()
        ->grabWindow(0, screen.center().x() - 8, screen.center().y() - 8, 16, 16)
        .toImage();
  }

  TForm1& Form() { return window_->Form(); }
  TValueListEditor& List() { return *Form().ValueListEditor1; }

  WindowManager windowManager_;  // first: the window is shown to it
  // Members are destroyed in reverse order, so the window closes while its window manager is still
  // running.
  std::optional<PlaybackWindow> window_{std::in_place};
};

TEST_F(TvRemoteTest, UpAndDownGoRoundTheListPassingOverRowsWithoutAnAddress) {
  Fill(6, {{3, ""}});
  WatchFullScreen(1);
  struct Step {
    const char* key;
    int row;
  };
  // Row 3 has an empty address, so Next goes from 2 to 4 and Up from 4 back to 2. At the ends the
  // walk wraps: Up from 1 lands on 6, and Down from 6 on 1.
  for (const Step& step :
       {Step{"Down", 2}, {"Next", 4}, {"Up", 2}, {"Prior", 1}, {"Up", 6}, {"Down", 1}}) {
    Press(step.key);
    EXPECT_TRUE(Plays(step.row)) << step.key << " to " << step.row << ", on " << List().Row();
    // One arg call replaces both %1 marks: row 4 gives "4 Канал 4".
    EXPECT_TRUE(WaitFor([&] { return Banner() == QString("%1 Канал %1").arg(step.row); }, 3000));
  }
  EXPECT_TRUE(Form().isFullScreen());
  EXPECT_FALSE(List().isVisible());
}

// The fraction of the area's pixels that are light and the fraction that are dark.
std::pair<double, double> LightAndDark(const QImage& area) {
  // Lightness from 40 to 200 counts as neither, so the plain blue clip gives 0 for both and
  // whatever is counted comes from the banner.
  int light = 0;
  int dark = 0;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QColor colour = area.pixelColor(x, y);
      if (colour.lightness() > 200) ++light;
      if (colour.lightness() < 40) ++dark;
    }
  }
  // A double keeps the divisions below from being cut to whole numbers. The area must not be
  // empty, as 0 / 0 gives no usable number.
  const double pixels = area.width() * area.height();
  return {light / pixels, dark / pixels};
}

// The texts the banner has drawn, in their order, each once.
class BannerTexts : public QObject {
 public:
  explicit BannerTexts(const ChannelBanner* banner) : banner_(banner) {
    const_cast<ChannelBanner*>(banner)->installEventFilter(this);
  }
  QStringList Drawn() const { return drawn_; }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint && (drawn_.isEmpty() || drawn_.back() != banner_->Text()))
      drawn_.append(banner_->Text());
    return false;
  }

 private:
  const ChannelBanner* banner_;
  QStringList drawn_;
};

TEST_F(TvRemoteTest, QuickPressesCountEachOneAndOnlyTheLastChannelOpens) {
  Fill(6);
  WatchFullScreen(1);
  const BannerTexts texts(TheBanner());
  Presses presses;
  presses.Start("Down Down Down");
  EXPECT_TRUE(Plays(4));
  EXPECT_EQ(texts.Drawn(), QStringList({"2 Канал 2", "3 Канал 3", "4 Канал 4"}));
  EXPECT_TRUE(WaitFor([&] { return window_->ShowsPicture(); }, 8000));

  // BackSpace goes back from the latest target, not from the channel that played.
  Press("Up Up BackSpace");
  EXPECT_TRUE(Plays(3));
  Press("BackSpace");
  EXPECT_TRUE(Plays(2));
}

bool Blue(const QImage& area) {
  const QColor middle = area.pixelColor(area.width() / 2, area.height() / 2);
  return middle.blue() > 150 && middle.blue() > middle.red() + 80 &&
         middle.blue() > middle.green() + 60;
}

// What the screen showed at one moment of a switch.
struct Seen {
  qint64 at;
  bool lastPicture;
  bool bannerDrawn;
  QString banner;
};

TEST_F(TvRemoteTest, TheLastPictureAndTheBannerStayWhileASlowChannelOpensAndKeysStillCount) {
  const streaming::StalledServer slow;
  // Not named as media: efir fetches it itself to look at it.
  const QString slowUrl = QString(slow.Url()).replace("/live.ts", "/play/2");
  Fill(4, {{1, testmedia::PlainColourClip()}, {2, slowUrl}});
  const auto ready = std::exchange(NeighboursReadyAfter, std::chrono::hours(1));
  WatchFullScreen(1);
  ASSERT_TRUE(WaitFor([&] { return Blue(ScreenMiddle()); }, 5000));
  DialogWatcher dialogs;

  // The test's own code waits until the switch is over: the screen is looked at from timers,
  // which run meanwhile.
  constexpr qint64 kPressAgainMs = 3500;  // longer than the banner shows by itself
  const QRect screen = Form().screen()->geometry();
  std::vector<Seen> seen;
  QElapsedTimer sincePress;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    const QImage corner =
        Form().screen()->grabWindow(0, 0, 0, screen.width() / 2, screen.height() / 8).toImage();
    seen.push_back(
        {sincePress.elapsed(), Blue(ScreenMiddle()), LightAndDark(corner).first > 0.01, Banner()});
  });
  Presses again;
  qint64 pressedAgainAt = 0;
  QTimer::singleShot(kPressAgainMs, [&] {
    pressedAgainAt = sincePress.elapsed();
    if (slow.Asked("/play/2")) again.Start("Down Down");
  });
  sincePress.start();
  look.start(100);
  Press("Down");
  // Its time runs while the slow channel opens too.
  EXPECT_TRUE(Plays(4, 10'000)) << "on " << List().Row();
  EXPECT_TRUE(WaitFor([&] { return window_->ShowsPicture(); }, 8000));
  look.stop();
  NeighboursReadyAfter = ready;

  EXPECT_TRUE(slow.Asked("/play/2"));
  EXPECT_LT(sincePress.elapsed(), 7000) << "the slow channel is given up without waiting for it";
  int during = 0;
  for (const Seen& moment : seen) {
    if (moment.at >= pressedAgainAt) break;
    ++during;
    EXPECT_TRUE(moment.lastPicture) << "the last picture, not the panel, at " << moment.at;
    EXPECT_TRUE(moment.bannerDrawn) << "the banner on the screen at " << moment.at;
    EXPECT_EQ(moment.banner, "2 Канал 2") << moment.at;
  }
  EXPECT_GT(during, 20);
  EXPECT_EQ(Banner(), "4 Канал 4");
  EXPECT_TRUE(dialogs.Dialogs().isEmpty());
  EXPECT_TRUE(Form().isFullScreen());
}

TEST_F(TvRemoteTest, ANumberIsTakenAfterItsLastDigitOrAtOnceWhenNoLongerOneExists) {
  Fill(20);
  WatchFullScreen(3);

  Press("1");  // 10 to 19 exist: it waits
  EXPECT_TRUE(WaitFor([&] { return Banner() == "1"; }, 3000));
  EXPECT_TRUE(Plays(3));
  // The clock starts after the key was sent and its banner seen, so the measured time is shorter
  // than the real wait. Plays(1) sets the upper limit of 3 s.
  QElapsedTimer typed;
  typed.start();
  EXPECT_TRUE(Plays(1));
  EXPECT_GE(typed.elapsed(), 1000);

  Press("1 2");  // no 120: at once
  EXPECT_TRUE(Plays(12));

  Press("2 5");  // no row 25: nothing changes
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Нет канала 25"; }, 3000));
  EXPECT_TRUE(Plays(12));

  // BackSpace swaps the last two channels, 12 and 1. That the first press leads to 1 also shows
  // that the rejected 25 was not remembered as a channel.
  Press("BackSpace");
  EXPECT_TRUE(Plays(1));
  Press("BackSpace");
  EXPECT_TRUE(Plays(12));
  EXPECT_TRUE(Form().isFullScreen());
}

TEST_F(TvRemoteTest, AChannelThatFailsSaysSoOverThePictureAndFullScreenGoesOn) {
  Fill(20, {{15, "/nonexistent/efir/channel.ts"}});
  WatchFullScreen(14);
  DialogWatcher watcher;
  bool onTop = false;
  bool fullScreenMeanwhile = false;
  // The callback works on the open box and leaves its findings in locals, which the test checks
  // after the box has gone. The screen has to be read before Return closes the box.
  watcher.AnswerWith([&](QWidget* box) {
    WaitFor([&] { return QApplication::activeWindow() == box; }, 5000);
    QTest::qWait(200);  // drawn on the screen
    const QPoint inside = box->mapToGlobal(QPoint(6, 6));
    const QImage screen = Form().screen()->grabWindow(0).toImage();
    // The same point, 6 px inside the box, is read from the screen and from the box's own
    // rendering. Equal colours mean that the picture does not cover the box there.
    onTop = screen.pixelColor(inside) == box->grab().toImage().pixelColor(6, 6);
    fullScreenMeanwhile = Form().isFullScreen();
    Press("Return");
    WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000);
  });
  Press("Down");
  ASSERT_TRUE(WaitFor([&] { return !watcher.Dialogs().isEmpty(); }, 10'000));
  EXPECT_EQ(watcher.Dialogs().front().texts, QStringList{"Ошибка подключения."});
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(fullScreenMeanwhile);
  EXPECT_EQ(Form().Caption(), "Канал 15");
  // The main window must have the focus back before Escape is pressed, or the key would miss it.
  EXPECT_TRUE(WaitFor([&] { return Form().isFullScreen() && Form().isActiveWindow(); }, 3000));

  Press("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Form().isFullScreen() && List().isVisible(); }, 5000));
  EXPECT_EQ(List().Row(), 15);
  // Together with the next check this puts the first visible row between 11 and 15, so row 15 is
  // in view.
  EXPECT_LE(List().TopRow(), 15);
  EXPECT_GT(List().TopRow() + 5, 15);  // the list shows about five rows
}

TEST_F(TvRemoteTest, TheBannerShowsOverThePictureAtTheTopLeftForThreeSeconds) {
  Fill(3, {}, testmedia::PlainColourClip());
  WatchFullScreen(2);
  const QRect screen = Form().screen()->geometry();
  const QRect corner(0, 0, screen.width() / 2, screen.height() / 8);
  // Takes a new shot of the screen at every call, so it can be polled. It reads the screen and not
  // the widget, because the banner is a separate window above the picture.
  const auto cornerShown = [&] {
    return Form()
        .screen()
        ->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height())
        .toImage();
  };
  // The plain blue picture alone, once the banner of the change is gone.
  ASSERT_TRUE(WaitFor([&] { return LightAndDark(cornerShown()).first == 0; }, 8000));
  EXPECT_EQ(LightAndDark(cornerShown()).second, 0);

  QElapsedTimer shown;
  Press("i");
  // Started once the key has been sent, so the time can come out a little under the three seconds;
  // the check below accepts 2500 ms.
  shown.start();
  ASSERT_TRUE(WaitFor([&] { return LightAndDark(cornerShown()).first > 0.01; }, 2000));
  // Both fractions come from one shot, so their sum describes a single moment.
  const auto [light, dark] = LightAndDark(cornerShown());
  EXPECT_GT(dark, 0.005) << "an outline around the letters";
  EXPECT_LT(light + dark, 0.5) << "the picture between the letters";
  EXPECT_TRUE(WaitFor([&] { return Banner() == "2 Канал 2"; }, 3000));
  // The letters are about a twentieth of the screen's height.
  const ChannelBanner* banner = TheBanner();
  // On a screen 1080 px high these limits are 43 and 135 px.
  EXPECT_GT(banner->height(), screen.height() / 25);
  EXPECT_LT(banner->height(), screen.height() / 8);

  EXPECT_TRUE(WaitFor([&] { return LightAndDark(cornerShown()).first == 0; }, 5000));
  EXPECT_GE(shown.elapsed(), 2500);

  // Never outside full screen.
  Press("i");
  // Escape follows at once, while the banner asked for by "i" would still be due, and the check
  // after leaving full screen does not wait for it to time out.
  Press("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Form().isFullScreen(); }, 5000));
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(TvRemoteTest, VolumeAndSoundOffLastFromChannelToChannel) {
  Fill(3);
  WatchFullScreen(1);
  // Asks the global engine anew at each call, so it also holds after a change of channel. -1
  // stands for no answer and cannot be mistaken for the 0 of silence.
  const auto engineVolume = [] { return EngineNumber(GraphBuilder.Get(), "volume").value_or(-1); };
  EXPECT_NEAR(engineVolume(), 100, 0.5);

  // Each press is a step of 5: three down from 100 give 85, one up gives 90, and the wheel takes
  // it back to 85.
  Press("minus minus minus");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Громкость 85 %"; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return std::abs(engineVolume() - 85) < 0.5; }, 3000));
  Press("plus");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Громкость 90 %"; }, 3000));
  Xdotool({"click", "5"});  // the wheel, towards the user
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Громкость 85 %"; }, 3000));

  Press("m");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Звук выключен"; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return engineVolume() == 0; }, 3000));
  Press("Down");
  ASSERT_TRUE(Plays(2));
  EXPECT_TRUE(WaitFor([&] { return engineVolume() == 0; }, 3000));
  // The volume set before the sound went off returns, 85 and not 100, although the channel has
  // changed in between.
  Press("m");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Звук включён"; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return std::abs(engineVolume() - 85) < 0.5; }, 3000));
  EXPECT_EQ(SoundVolume, 85);
  EXPECT_FALSE(SoundOff);
}

TEST_F(TvRemoteTest, TheRussianSoundTrackPlaysFirstAndACyclesThem) {
  Fill(1, {}, testmedia::TwoSoundTracksClip());
  WatchFullScreen(1);
  const auto track = [] { return EngineNumber(GraphBuilder.Get(), "aid").value_or(-1); };
  // The Russian track is number 2 in the clip, so playing it first shows a choice by language and
  // not by order. From 2 the key wraps to 1, then goes on to 2.
  EXPECT_TRUE(WaitFor([&] { return track() == 2; }, 3000));
  Press("a");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Звук: английский (1 из 2)"; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return track() == 1; }, 3000));
  Press("a");
  EXPECT_TRUE(WaitFor([&] { return Banner() == "Звук: русский (2 из 2)"; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return track() == 2; }, 3000));
}

}  // namespace

namespace {

using Allowance = streaming::ProviderServer::Allowance;

// A viewer who flips through a provider's channels in full screen, one press a little over a
// second after each picture.
class FlippingTest : public TvRemoteTest {
 protected:
  static constexpr int kChannels = 6;
  static constexpr int kLookMs = 1200;

  void Provide(Allowance allowance) {
    server_.emplace(testmedia::BroadcastClips(kChannels), allowance);
    std::map<int, QString> addresses;
    for (int channel = 0; channel < kChannels; ++channel)
      addresses[channel + 1] = server_->Url(channel);
    Fill(kChannels, addresses);
  }

  // Presses the key and waits until the row plays with its picture, then looks at it a while.
  void Switch(const QString& key, int row) {
    Press(key);
    ASSERT_TRUE(Plays(row, 8000)) << key.toStdString() << " to " << row;
    ASSERT_TRUE(WaitFor([&] { return window_->ShowsPicture(); }, 8000)) << row;
    QTest::qWait(kLookMs);
  }

  std::optional<streaming::ProviderServer> server_;
  DialogWatcher dialogs_;
};

TEST_F(FlippingTest, AGenerousProviderHasTheChannelsAheadAndTheOneLeftReady) {
  Provide(Allowance::Many);
  WatchFullScreen(1);
  // Chosen otherwise than by a step: its neighbours, rows 6 and 2, after a while.
  ASSERT_TRUE(WaitFor([&] { return server_->Open() == 3; }, 5000));
  for (int row = 2; row <= 5; ++row) {
    const int before = server_->Connections();
    Switch("Down", row);
    // The ready one plays; the one after the next and the one left are new, and on the first
    // step the next one too.
    EXPECT_EQ(server_->Connections(), before + (row == 2 ? 3 : 2)) << "on " << row;
    EXPECT_EQ(server_->Open(), 1 + ReadyNeighbours::kMostReady) << "on " << row;
  }
  for (const int row : {4, 5, 4}) {
    const int before = server_->Connections();
    Switch("BackSpace", row);
    EXPECT_EQ(server_->Connections(), before + 1) << "only the one left is new, on " << row;
    EXPECT_LE(server_->Open(), 1 + ReadyNeighbours::kMostReady) << "on " << row;
  }
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(FlippingTest, AProviderOfOneConnectionHasEveryChannelPlayAndNoneKeptReady) {
  Provide(Allowance::OneAtATime);
  WatchFullScreen(1);
  ASSERT_TRUE(WaitFor([&] { return server_->Refusals() > 0; }, 5000));
  const int refusals = server_->Refusals();
  for (int row = 2; row <= 4; ++row) {
    Switch("Down", row);
    EXPECT_EQ(server_->Open(), 1) << "on " << row;
  }
  Switch("BackSpace", 3);
  EXPECT_EQ(server_->Refusals(), refusals) << "the limit learned holds";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(FlippingTest, AProviderThatKeepsTheNewestConnectionOnlyHasEveryChannelPlay) {
  Provide(Allowance::NewestOnly);
  WatchFullScreen(1);
  for (int row = 2; row <= 4; ++row) Switch("Down", row);
  Switch("BackSpace", 3);
  const int learned = server_->Connections();
  Switch("Down", 4);
  EXPECT_EQ(server_->Connections(), learned + 1) << "one per switch once learned";
  EXPECT_EQ(server_->Open(), 1);
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

}  // namespace
