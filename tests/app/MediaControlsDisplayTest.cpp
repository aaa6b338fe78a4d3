// The desktop's media controls drive the window through the session bus as the channel keys of
// full screen, the + and - keys and the window's close do, read back from the list, the title,
// the screen and the sound level; and the bus hears of each change made in the window.

#include "app/MediaControls.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <map>
#include <string>
#include <utility>

#include "app/ChannelPause.h"
#include "app/CurrentChannel.h"
#include "app/FullScreenView.h"
#include "app/SoundLevel.h"
#include "support/DialogWatcher.h"
#include "support/PrivateSessionBus.h"
#include "support/PropertiesChangedListener.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

// Limit on waits that depend on playback: the picture, full screen, pausing and the status told
// after a channel starts.
constexpr int kPictureMilliseconds = 8000;
// How long what the window and the bus tell is waited for: past it they hang, not lag, however
// loaded the machine.
constexpr int kHungMilliseconds = 20'000;

// Members are destroyed in reverse order, so the controls, which are built on the form, go before
// the window that holds it. The bus is a reference only and is not destroyed with the fixture.
class MediaControlsTest : public testing::Test {
 protected:
  // The volume and the mute are globals that outlast the fixture. Without this, a test that ends
  // at volume 30 would hand that level to the next one.
  ~MediaControlsTest() override {
    SoundVolume = kFullVolume;
    SoundOff = false;
  }

  // Channels named "Канал <row>", all playing the same clip but the rows whose address is given.
  void Fill(int channels, const std::map<int, QString>& addresses = {}) {
    // Rows count from 1, and so do the keys of `addresses`. An address given as "" is kept as an
    // empty address and does not fall back to the clip: {{3, ""}} makes row 3 a channel without an
    // address.
    Entries entries;
    for (int row = 1; row <= channels; ++row) {
      const auto given = addresses.find(row);
      entries.emplace_back(QString("Канал %1").arg(row), given != addresses.end()
                                                             ? given->second
                                                             : testmedia::TransportStreamClip());
    }
    window_.Fill(entries);
    // The controls take their name on the bus some time after they are made; a command sent before
    // that would find no player to act on.
    ASSERT_TRUE(WaitFor([&] { return !controls_.BusName().isEmpty(); }, 10'000));
  }

  // Whether the channel of `row` plays: the list's cursor, the title and the picture.
  bool Plays(int row) {
    const QString name = QString("Канал %1").arg(row);
    // All four must hold in the same poll. A picture on its own proves little just after a switch,
    // since it may still be the previous channel's while the row or the title has yet to change.
    return WaitFor(
        [&] {
          return List().Row() == row && CurrentChannelName == name &&
                 window_.Form().Caption() == name && window_.ShowsPicture();
        },
        kPictureMilliseconds);
  }

  QString Playerctl(const QStringList& arguments) { return bus_.Playerctl(arguments); }

  TValueListEditor& List() { return *window_.Form().ValueListEditor1; }

  PrivateSessionBus& bus_ = PrivateSessionBus::OfThisProcess();  // first: the controls use it
  PlaybackWindow window_;
  MediaControls controls_{window_.Form()};
};

// Each command starts from the row the one before it reached, so the order of the steps matters.
// The title on the bus is read after Plays() has waited, when the switch is over.
TEST_F(MediaControlsTest, NextAndPreviousGoRoundTheListPassingOverRowsWithoutAnAddress) {
  Fill(6, {{3, ""}});
  window_.ChooseRow(1);
  ASSERT_TRUE(Plays(1));
  struct Step {
    const char* command;
    int row;
  };
  // Six rows, of which row 3 has no address: next goes 1 to 2, then passes over 3 to 4; previous
  // goes back over 3 to 2, then to 1, then round the top to 6; the last next goes round the bottom
  // to 1.
  for (const Step& step : {Step{"next", 2},
                           {"next", 4},
                           {"previous", 2},
                           {"previous", 1},
                           {"previous", 6},
                           {"next", 1}}) {
    Playerctl({step.command});
    EXPECT_TRUE(Plays(step.row)) << step.command << " to " << step.row << ", on " << List().Row();
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), QString("Канал %1").arg(step.row));
  }
}

TEST_F(MediaControlsTest, InFullScreenNextAndPreviousAreTheRemotesDownAndUpWithTheirBanner) {
  Fill(3);
  window_.ChooseRow(1);
  ASSERT_TRUE(Plays(1));
  FullScreenView& fullScreen = window_.Form().FullScreen();
  fullScreen.Enter();
  // Entering full screen is not finished when Enter() returns, so the state is waited for before
  // the first command is sent.
  ASSERT_TRUE(WaitFor([&] { return window_.Form().isFullScreen(); }, kPictureMilliseconds));
  for (const auto& [command, row] : {std::pair{"next", 2}, {"next", 3}, {"previous", 2}}) {
    Playerctl({command});
    EXPECT_TRUE(Plays(row)) << command;
    // Both %1 marks take the row, so row 2 expects "2 Канал 2": the number, then the name.
    EXPECT_EQ(fullScreen.Remote().BannerText(), QString("%1 Канал %1").arg(row)) << command;
  }
  fullScreen.Leave();
}

TEST_F(MediaControlsTest, FullScreenFromTheBusIsThePicturesOwnAndOnlyWithAPicture) {
  Fill(2);
  // Reads CanSetFullscreen as text. The reply comes with padding and a line end, which
  // simplified() trims and collapses so that it compares as "variant boolean false".
  const auto property = [&] {
    return bus_
        .Run(QStringLiteral("dbus-send"),
             {"--session", "--print-reply=literal", "--dest=" + controls_.BusName(),
              "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
              "string:org.mpris.MediaPlayer2", "string:CanSetFullscreen"})
        .simplified();
  };
  // With --print-reply dbus-send waits for the answer, so the request has been dealt with, not
  // merely sent, when the result is looked at.
  const auto setFullScreen = [&](bool on) {
    bus_.Run(
        QStringLiteral("dbus-send"),
        {"--session", "--print-reply", "--dest=" + controls_.BusName(), "/org/mpris/MediaPlayer2",
         "org.freedesktop.DBus.Properties.Set", "string:org.mpris.MediaPlayer2",
         "string:Fullscreen", on ? "variant:boolean:true" : "variant:boolean:false"});
  };
  EXPECT_EQ(property(), "variant boolean false") << "the bare panel";
  setFullScreen(true);
  // No picture yet: the request is answered but full screen must not start.
  EXPECT_FALSE(window_.Form().FullScreen().Active());

  window_.ChooseRow(1);
  ASSERT_TRUE(Plays(1));
  EXPECT_EQ(property(), "variant boolean true");
  setFullScreen(true);
  EXPECT_TRUE(WaitFor([&] { return window_.Form().isFullScreen(); }, kPictureMilliseconds));
  setFullScreen(false);
  EXPECT_TRUE(WaitFor([&] { return !window_.Form().isFullScreen(); }, kPictureMilliseconds));
  EXPECT_TRUE(List().isVisible());
}

// Walks through the three states told on the bus: stopped with nothing chosen, playing, stopped by
// command with the title kept, then paused and resumed without losing the picture.
TEST_F(MediaControlsTest, StopEndsTheChannelAndPauseHoldsIt) {
  Fill(3);
  EXPECT_EQ(Playerctl({"status"}), "Stopped");
  EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "") << "nothing chosen, nothing to tell";
  // Moves the list's cursor without starting anything, so the play that follows has only the
  // current row to go by.
  List().SetRow(2);
  Playerctl({"play"});  // nothing chosen yet: the current row's channel
  ASSERT_TRUE(Plays(2));
  EXPECT_EQ(Playerctl({"status"}), "Playing");

  // Stop lets the channel go; play starts it again.
  Playerctl({"stop"});
  EXPECT_TRUE(WaitFor([&] { return !window_.ShowsPicture(); }, kPictureMilliseconds));
  EXPECT_EQ(window_.Form().Caption(), "Канал 2") << "the title stays";
  EXPECT_EQ(Playerctl({"status"}), "Stopped");
  Playerctl({"play"});
  ASSERT_TRUE(Plays(2));
  // Once the engine keeps some of the channel, it is held where it stands, picture and all.
  ASSERT_TRUE(WaitFor([] { return PauseChannel(); }, kPictureMilliseconds));
  // The wait above tries PauseChannel() until it succeeds, and that success leaves the channel
  // paused. It is resumed here so that the first step below starts from a playing channel.
  ASSERT_TRUE(ResumeChannel());

  struct Change {
    const char* command;
    const char* status;
  };
  // play-pause is sent from both states: pause gives Paused, play-pause gives Playing, play-pause
  // gives Paused again, and play ends on Playing.
  for (const Change& change : {Change{"pause", "Paused"},
                               {"play-pause", "Playing"},
                               {"play-pause", "Paused"},
                               {"play", "Playing"}}) {
    Playerctl({change.command});
    // Only "Paused" expects ChannelPaused() to be true. The std::string makes this a comparison of
    // text; two char pointers would be compared by address.
    EXPECT_TRUE(WaitFor([&] { return ChannelPaused() == (std::string(change.status) == "Paused"); },
                        kPictureMilliseconds))
        << change.command;
    EXPECT_TRUE(window_.ShowsPicture()) << change.command << ": the picture stays";
    EXPECT_EQ(Playerctl({"status"}), change.status) << change.command;
  }
}

// The bus counts the volume from 0 to 1 and the program in percent, so 0.35 there is 35 here.
// While the sound is off the bus reads 0.
TEST_F(MediaControlsTest, TheVolumeIsTheOneThePlusAndMinusKeysSet) {
  Fill(2);
  window_.ChooseRow(1);
  ASSERT_TRUE(Plays(1));
  SoundOff = true;
  EXPECT_EQ(Playerctl({"volume"}), "0.000000") << "the sound is off";
  Playerctl({"volume", "0.35"});
  EXPECT_EQ(SoundVolume, 35);
  EXPECT_FALSE(SoundOff) << "a volume set turns the sound on, as + and - do";
  EXPECT_EQ(Playerctl({"volume"}), "0.350000");

  // Made after the volume was set from the bus, since the change of interest is the one the key
  // makes.
  const PropertiesChangedListener listener(bus_.Address(), "/org/mpris/MediaPlayer2",
                                           "org.mpris.MediaPlayer2.Player");
  window_.Form().Panel1DblClick(nullptr);  // full screen, where - is a key of the remote
  ASSERT_TRUE(WaitFor([&] { return window_.Form().isFullScreen(); }, kHungMilliseconds));
  // Sent to the window's handle, not to a chosen widget, so the key takes the usual way through
  // the window. One press takes 5 off: 35 becomes 30, which the bus tells as 0.300000.
  QTest::keyClick(window_.Form().windowHandle(), Qt::Key_Minus);
  EXPECT_EQ(SoundVolume, 30);
  EXPECT_TRUE(WaitFor(
      [&] { return !listener.Told().isEmpty() && listener.Told().back().contains("Volume"); },
      kHungMilliseconds));
  EXPECT_EQ(Playerctl({"volume"}), "0.300000");
  window_.Form().Panel1DblClick(nullptr);
}

TEST_F(MediaControlsTest, AChannelChosenInTheWindowIsToldAtOnce) {
  Fill(3);
  // Listening starts before the row is chosen; a change told earlier than that would be missed.
  const PropertiesChangedListener listener(bus_.Address(), "/org/mpris/MediaPlayer2",
                                           "org.mpris.MediaPlayer2.Player");
  window_.ChooseRow(3);
  // Searches every change told so far, because the title need not be in the latest one. The status
  // below is instead read from the last change, as it must end on "Playing".
  const auto toldTitle = [&](const QString& title) {
    for (const QVariantMap& changed : listener.Told()) {
      // The nested map arrives still packed as a D-Bus argument, and qdbus_cast unpacks it. A
      // change without Metadata gives an empty map and so matches no title.
      const QVariantMap metadata = qdbus_cast<QVariantMap>(changed.value("Metadata"));
      if (metadata.value("xesam:title") == title) return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitFor([&] { return toldTitle("Канал 3"); }, kHungMilliseconds));
  EXPECT_TRUE(WaitFor(
      [&] {
        return !listener.Told().isEmpty() &&
               listener.Told().back().value("PlaybackStatus") == "Playing";
      },
      kPictureMilliseconds));
}

// Row 2 has an address that cannot be opened, so the first next brings up the error box. The
// lambda then sends next and Quit while the box is open, and neither may act until it is closed.
TEST_F(MediaControlsTest, WhileABoxWaitsForTheUserTheCallsDoNothing) {
  Fill(3, {{2, "/nonexistent/efir/channel.ts"}});
  window_.ChooseRow(1);
  ASSERT_TRUE(Plays(1));
  DialogWatcher watcher;
  bool stayed = false;
  bool stillOpen = false;
  watcher.AnswerWith([&](QWidget* box) {
    Playerctl({"next"});
    bus_.Run("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.efir",
                           "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
    QTest::qWait(100);  // a close would have come by now
    // If the inner next had acted, the row would have moved on from 2. The findings are kept in
    // flags and checked once the box is gone.
    stayed = List().Row() == 2 && CurrentChannelName == "Канал 2";
    stillOpen = window_.Form().isVisible() && box->isVisible();
    // The box has to be closed from here, since the last step expects the commands to work again.
    box->close();
  });
  Playerctl({"next"});
  ASSERT_TRUE(WaitFor([&] { return !watcher.Dialogs().isEmpty(); }, 10'000));
  EXPECT_EQ(watcher.Dialogs().front().texts, QStringList{"Ошибка подключения."});
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(stillOpen);
  // Goes on from row 2, where the failed channel left the list, to row 3.
  Playerctl({"next"});
  EXPECT_TRUE(Plays(3)) << "the box answered, the calls act again";
}

}  // namespace
