// The media player on the session bus as the desktop's media controls see it: the bus's own
// tools and playerctl read its properties and call it, each change of the player's is told once,
// a second player takes the instance name, the name goes with the service, and a bus that stops
// answering holds nothing up.

#include "platform/desktop/MediaPlayerService.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <optional>
#include <utility>

#include "support/PrivateSessionBus.h"
#include "support/PropertiesChangedListener.h"

namespace {

// The path and the two interfaces are those that MPRIS lays down for a media player; the bus name
// is its common prefix followed by the player's own name.
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.efir");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kControls = QStringLiteral("org.mpris.MediaPlayer2.Player");
// An upper limit only: each wait ends as soon as its condition holds.
constexpr int kWaitMilliseconds = 10'000;

// A player that only writes down what the service asks of it. Its state does not follow the calls
// by itself: asking it to stop leaves it playing unless the test gives an onCall that changes the
// state.
class RecordingPlayer : public MediaPlayer {
 public:
  explicit RecordingPlayer(MediaPlayerState initial) : state(std::move(initial)) {}

  // Open to the tests, which change it directly. A change here sends nothing by itself; the test
  // calls StateChanged to have it told, while a property read over the bus gets the new value even
  // without that.
  MediaPlayerState state;
  QStringList calls;
  // Runs after each call, as a player's state changes with it.
  std::function<void(MediaPlayerState& state)> onCall = [](MediaPlayerState&) {};

  MediaPlayerState State() const override { return state; }
  void Raise() override { Record("Raise"); }
  void Quit() override { Record("Quit"); }
  void Next() override { Record("Next"); }
  void Previous() override { Record("Previous"); }
  void Play() override { Record("Play"); }
  void Pause() override { Record("Pause"); }
  void Stop() override { Record("Stop"); }
  // The number is printed in its shortest form, so 0.25 is recorded as "SetVolume 0.25" and 1.0 as
  // "SetVolume 1".
  void SetVolume(double volume) override { Record(QStringLiteral("SetVolume %1").arg(volume)); }
  void SetFullScreen(bool fullScreen) override {
    // The flag is printed as a number, so true is recorded as "SetFullScreen 1".
    Record(QStringLiteral("SetFullScreen %1").arg(fullScreen));
  }

 private:
  void Record(const QString& call) {
    // The call is noted before onCall runs, and both happen while the service is still inside its
    // call to the player. A state changed by onCall is therefore already in place when the service
    // gets control back.
    calls.append(call);
    onCall(state);
  }
};

// The state that the tests start from. All the flags set here are true, so a test can turn off
// just the one it is about; fullScreen is left at its default, which reads as false.
MediaPlayerState PlayingChannel() {
  MediaPlayerState state;
  state.playback = MediaPlayerState::Playback::Playing;
  state.track = QStringLiteral("Первый=http://127.0.0.1/1");
  state.title = QStringLiteral("Первый");
  state.artUrl = QStringLiteral("http://127.0.0.1/logo.png");
  state.subtitle = QStringLiteral("Новости");
  state.volume = 0.4;
  state.canGoNext = state.canGoPrevious = state.canPlay = state.canPause = true;
  state.canSetFullScreen = true;
  return state;
}

class MediaPlayerServiceTest : public testing::Test {
 protected:
  bool Served() {
    // The bus name is empty until the service has got it. Each test waits here first, since calls
    // made by name would find nobody before that.
    return QTest::qWaitFor([&] { return !service_->BusName().isEmpty(); }, kWaitMilliseconds);
  }

  QString DbusSend(const QString& interface, const QString& method, const QStringList& arguments,
                   const QString& busName = kBusName) {
    // The request is made by a separate program, so it reaches the service over the bus as one
    // from the desktop would. The arguments carry their types in the tool's own notation, such as
    // string:Volume or variant:double:7.
    return bus_.Run(QStringLiteral("dbus-send"),
                    QStringList{"--session", "--print-reply=literal", "--dest=" + busName, kPath,
                                interface + "." + method} +
                        arguments);
  }

  // The property's value as dbus-send prints it: its type and its value.
  QString Property(const QString& interface, const QString& name) {
    // Line breaks and runs of spaces in the printed reply become single spaces, so that an empty
    // array compares equal to "variant array [ ]" however it is laid out.
    return DbusSend(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {"string:" + interface, "string:" + name})
        .simplified();
  }

  PrivateSessionBus& bus_ = PrivateSessionBus::OfThisProcess();  // first: the service uses it
  RecordingPlayer player_{PlayingChannel()};
  // Optional, so that a test can end the service early and start another. It is declared after the
  // player and the bus, so it is destroyed before both and can still use them while it ends.
  std::optional<MediaPlayerService> service_{std::in_place, player_, "efir", "efir"};
};

TEST_F(MediaPlayerServiceTest, ThePropertiesReadWithTheBussOwnTools) {
  ASSERT_TRUE(Served());
  EXPECT_EQ(service_->BusName(), kBusName);
  struct Read {
    // Refers to kRoot or kControls, which live as long as the program.
    const QString& interface;
    const char* name;
    const char* value;
  };
  // Some values follow the player's state, such as the volume of 0.4 and the flags for next and
  // previous. Others are not set by PlayingChannel at all: the three rates are 1, the position is
  // 0, and seeking is refused.
  for (const Read& read : {Read{kRoot, "Identity", "variant efir"},
                           {kRoot, "DesktopEntry", "variant efir"},
                           {kRoot, "CanQuit", "variant boolean true"},
                           {kRoot, "CanRaise", "variant boolean true"},
                           {kRoot, "HasTrackList", "variant boolean false"},
                           {kRoot, "SupportedUriSchemes", "variant array [ ]"},
                           {kRoot, "SupportedMimeTypes", "variant array [ ]"},
                           {kRoot, "Fullscreen", "variant boolean false"},
                           {kRoot, "CanSetFullscreen", "variant boolean true"},
                           {kControls, "PlaybackStatus", "variant Playing"},
                           {kControls, "Volume", "variant double 0.4"},
                           {kControls, "Rate", "variant double 1"},
                           {kControls, "MinimumRate", "variant double 1"},
                           {kControls, "MaximumRate", "variant double 1"},
                           {kControls, "Position", "variant int64 0"},
                           {kControls, "CanGoNext", "variant boolean true"},
                           {kControls, "CanGoPrevious", "variant boolean true"},
                           {kControls, "CanPlay", "variant boolean true"},
                           {kControls, "CanPause", "variant boolean true"},
                           {kControls, "CanSeek", "variant boolean false"},
                           {kControls, "CanControl", "variant boolean true"}}) {
    EXPECT_EQ(Property(read.interface, read.name), read.value) << read.name;
  }
  // The four fields come in one line with bars between them, so a field without a value would show
  // as an empty part and not shift the others. The state's subtitle is given out as the artist.
  const QString metadata = bus_.Playerctl(
      {"metadata", "--format", "{{mpris:trackid}}|{{xesam:title}}|{{mpris:artUrl}}|{{artist}}"});
  const QStringList fields = metadata.split('|');
  ASSERT_EQ(fields.size(), 4) << metadata.toStdString();
  // playerctl quotes an object path.
  EXPECT_TRUE(fields[0].contains(QRegularExpression("^'/efir/track/[0-9a-f]+'$")))
      << fields[0].toStdString();
  EXPECT_EQ(fields.mid(1), (QStringList{"Первый", "http://127.0.0.1/logo.png", "Новости"}));
  EXPECT_EQ(bus_.Playerctl({"status"}), "Playing");
  // Reading properties must not ask the player to do anything.
  EXPECT_TRUE(player_.calls.isEmpty());
}

TEST_F(MediaPlayerServiceTest, ATrackIsNamedByWhatTellsItAndNoTrackHasNoMetadata) {
  ASSERT_TRUE(Served());
  const QString first = bus_.Playerctl({"metadata", "mpris:trackid"});
  // Only the track changes and the title stays as it was, so the identifier has to be made from
  // the track. StateChanged is not called, so the second reading also shows that the state is
  // taken afresh.
  player_.state.track = QStringLiteral("Второй=http://127.0.0.1/2");
  const QString second = bus_.Playerctl({"metadata", "mpris:trackid"});
  EXPECT_FALSE(first.isEmpty());
  EXPECT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  player_.state.track.clear();
  // An empty track empties the metadata as a whole, though the title, the subtitle and the
  // picture's address are still set in the state.
  EXPECT_EQ(Property(kControls, "Metadata"), "variant array [ ]");
}

// One request from outside and the calls it must cause at the player; an empty calls means that
// the request must not reach it. Each case fills either playerctl or dbusSend, and the test
// chooses the tool by whether playerctl is empty.
struct Call {
  const char* label;
  MediaPlayerState::Playback playback;
  // playerctl's arguments, or dbus-send's after the method's name (the interface's first).
  QStringList playerctl;
  QStringList dbusSend;
  QStringList calls;
};

void PrintTo(const Call& call, std::ostream* out) { *out << call.label; }

class MediaPlayerCallTest : public MediaPlayerServiceTest,
                            public testing::WithParamInterface<Call> {};

using Playback = MediaPlayerState::Playback;

// Interface and method in one string, as the first entry of dbusSend; the test cuts it at the last
// dot.
const QString kSet = QStringLiteral("org.freedesktop.DBus.Properties.Set");

TEST_P(MediaPlayerCallTest, ReachesThePlayer) {
  ASSERT_TRUE(Served());
  // Changed after the service has started and without StateChanged, so the outcome rests on the
  // state at the time of the request. A stopped player must get Play even though it was playing
  // when the service began.
  player_.state.playback = GetParam().playback;
  if (!GetParam().playerctl.isEmpty()) {
    bus_.Playerctl(GetParam().playerctl);
  } else {
    const QStringList& call = GetParam().dbusSend;
    const QString interface = call.front();
    // The cut at the last dot turns org.mpris.MediaPlayer2.Raise into the interface
    // org.mpris.MediaPlayer2 and the method Raise. What follows the first entry is passed on as
    // arguments, none in the case of Raise.
    DbusSend(interface.section('.', 0, -2), interface.section('.', -1), call.mid(1));
  }
  EXPECT_EQ(player_.calls, GetParam().calls);
}

// A volume is brought into the range from 0 to 1, so 7 arrives as 1 and -0.5 as 0. A rate of 0 is
// taken as a pause, while a rate of 2, a seek and an address to open cause no call. The label also
// becomes the test's name, so it must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Calls, MediaPlayerCallTest,
    testing::Values(
        Call{"next", Playback::Playing, {"next"}, {}, {"Next"}},
        Call{"previous", Playback::Playing, {"previous"}, {}, {"Previous"}},
        Call{"play_when_stopped", Playback::Stopped, {"play"}, {}, {"Play"}},
        Call{"play_when_paused", Playback::Paused, {"play"}, {}, {"Play"}},
        Call{"play_when_playing", Playback::Playing, {"play"}, {}, {}},
        Call{"pause_when_playing", Playback::Playing, {"pause"}, {}, {"Pause"}},
        Call{"pause_when_stopped", Playback::Stopped, {"pause"}, {}, {}},
        Call{"play_pause_when_playing", Playback::Playing, {"play-pause"}, {}, {"Pause"}},
        Call{"play_pause_when_paused", Playback::Paused, {"play-pause"}, {}, {"Play"}},
        Call{"play_pause_when_stopped", Playback::Stopped, {"play-pause"}, {}, {"Play"}},
        Call{"stop_when_playing", Playback::Playing, {"stop"}, {}, {"Stop"}},
        Call{"stop_when_stopped", Playback::Stopped, {"stop"}, {}, {}},
        Call{"volume", Playback::Playing, {"volume", "0.25"}, {}, {"SetVolume 0.25"}},
        Call{"volume_above_full",
             Playback::Playing,
             {},
             {kSet, "string:" + kControls, "string:Volume", "variant:double:7"},
             {"SetVolume 1"}},
        Call{"volume_below_silence",
             Playback::Playing,
             {},
             {kSet, "string:" + kControls, "string:Volume", "variant:double:-0.5"},
             {"SetVolume 0"}},
        Call{"rate_of_nought",
             Playback::Playing,
             {},
             {kSet, "string:" + kControls, "string:Rate", "variant:double:0"},
             {"Pause"}},
        Call{"another_rate",
             Playback::Playing,
             {},
             {kSet, "string:" + kControls, "string:Rate", "variant:double:2"},
             {}},
        Call{"seek", Playback::Playing, {"position", "10+"}, {}, {}},
        Call{"open_uri", Playback::Playing, {"open", "http://127.0.0.1/other"}, {}, {}},
        Call{"full_screen",
             Playback::Playing,
             {},
             {kSet, "string:" + kRoot, "string:Fullscreen", "variant:boolean:true"},
             {"SetFullScreen 1"}},
        Call{"raise", Playback::Playing, {}, {kRoot + ".Raise"}, {"Raise"}},
        Call{"quit", Playback::Playing, {}, {kRoot + ".Quit"}, {"Quit"}}),
    [](const testing::TestParamInfo<Call>& info) { return info.param.label; });

TEST_F(MediaPlayerServiceTest, TellsEachChangeOnceWithWhatChangedOnly) {
  ASSERT_TRUE(Served());
  // Listens to the one interface, so changes of the other's properties are not counted here.
  PropertiesChangedListener listener(bus_.Address(), kPath, kControls);
  player_.state.volume = 0.7;
  service_->StateChanged();
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Told().size() == 1; }, kWaitMilliseconds));
  EXPECT_EQ(listener.Told()[0], (QVariantMap{{"Volume", 0.7}}));

  service_->StateChanged();  // nothing changed: nothing told
  player_.state.title = QStringLiteral("Второй");
  player_.state.canGoNext = false;
  service_->StateChanged();
  // This also checks the idle StateChanged above: had it sent anything, that would be the second
  // signal, and its keys would not be the ones expected below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Told().size() == 2; }, kWaitMilliseconds));
  // The title has no property of its own, so its change is told as Metadata. The keys of a
  // QVariantMap come sorted, so their order here does not depend on the order of the changes.
  EXPECT_EQ(listener.Told()[1].keys(), (QStringList{"CanGoNext", "Metadata"}));

  // A call that changes the player's state is told without being asked.
  player_.onCall = [](MediaPlayerState& state) {
    state.playback = MediaPlayerState::Playback::Stopped;
  };
  bus_.Playerctl({"stop"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Told().size() == 3; }, kWaitMilliseconds));
  EXPECT_EQ(listener.Told()[2], (QVariantMap{{"PlaybackStatus", "Stopped"}}));
}

TEST_F(MediaPlayerServiceTest, FullScreenIsToldOnThePlayersOwnInterfaceAndAskedOnlyWhenItCanBeHad) {
  ASSERT_TRUE(Served());
  PropertiesChangedListener root(bus_.Address(), kPath, kRoot);
  // Plays a window that goes to full screen when asked, so that the request leads to a change that
  // can be told.
  player_.onCall = [](MediaPlayerState& state) { state.fullScreen = true; };
  DbusSend(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
           {"string:" + kRoot, "string:Fullscreen", "variant:boolean:true"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.Told().size() == 1; }, kWaitMilliseconds));
  EXPECT_EQ(root.Told()[0], (QVariantMap{{"Fullscreen", true}}));

  // Taking a new state puts fullScreen back to false, and canSetFullScreen is turned off with it,
  // so a single StateChanged has two properties to tell, in one signal.
  player_.state = PlayingChannel();
  player_.state.canSetFullScreen = false;
  service_->StateChanged();
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.Told().size() == 2; }, kWaitMilliseconds));
  EXPECT_EQ(root.Told()[1], (QVariantMap{{"CanSetFullscreen", false}, {"Fullscreen", false}}));
  // Drops the SetFullScreen of the first request, so the list shows only what the second one
  // causes.
  player_.calls.clear();
  DbusSend(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
           {"string:" + kRoot, "string:Fullscreen", "variant:boolean:true"});
  // No wait is needed: dbus-send has had its reply by now, so a call to the player would already
  // be noted.
  EXPECT_TRUE(player_.calls.isEmpty());
}

TEST_F(MediaPlayerServiceTest, ASecondPlayerTakesTheInstanceNameAndEachNameGoesWithItsService) {
  ASSERT_TRUE(Served());
  service_.reset();
  // The other connection can take the name only once the bus has released it, so the test waits
  // for that before it goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bus_.NameHasOwner(kBusName); }, kWaitMilliseconds));

  // Another efir holds the name.
  QDBusConnection other = QDBusConnection::connectToBus(bus_.Address(), QStringLiteral("other"));
  ASSERT_TRUE(other.registerService(kBusName));
  service_.emplace(player_, "efir", "efir");
  ASSERT_TRUE(Served());
  // The suffix is the process id: with an id of 4711 the name ends in efir.instance4711. Programs
  // running side by side thus get different names.
  const QString instance = QStringLiteral("%1.instance%2").arg(kBusName).arg(::getpid());
  EXPECT_EQ(service_->BusName(), instance);
  EXPECT_EQ(DbusSend(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {"string:" + kRoot, "string:Identity"}, instance)
                .simplified(),
            "variant efir")
      << "the instance answers under its name";
  other.unregisterService(kBusName);
  QDBusConnection::disconnectFromBus(QStringLiteral("other"));

  // The instance name must be given up with the service just as the plain one was above.
  service_.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bus_.NameHasOwner(instance); }, kWaitMilliseconds));
}

// Past the usual times (milliseconds), short of the bus library's own 25 s for an answer.
constexpr int kGuardMilliseconds = 10'000;

TEST_F(MediaPlayerServiceTest, ABusThatStopsAnsweringHoldsUpNeitherChangesNorTheEnd) {
  ASSERT_TRUE(Served());
  bus_.Freeze();
  QElapsedTimer held;
  held.start();
  for (int change = 1; change <= 3; ++change) {
    // The volume is different each time, 0.1, 0.2 and 0.3, so every StateChanged has something to
    // tell the silent bus.
    player_.state.volume = change / 10.0;
    service_->StateChanged();
  }
  // Ending the service is part of the measured time, since a farewell that waited for the bus
  // would hold up the program's close.
  service_.reset();
  // A failed EXPECT lets the test go on, so the bus is thawed even when the time was exceeded. The
  // bus is shared by the whole process, and the tests that follow need it to answer.
  EXPECT_LT(held.elapsed(), kGuardMilliseconds);
  bus_.Thaw();
}

}  // namespace
