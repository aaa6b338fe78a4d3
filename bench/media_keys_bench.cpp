// The desktop's media controls against the window's own keys. Over a loopback provider of five
// live channels that allows many connections, with the neighbours of the playing channel kept
// ready: the time from starting `playerctl next` (or `previous`) until the neighbour's picture
// shows in the video area, read back from the screen, beside the full-screen Down and Up keys;
// and the time from a double click on a row until the bus has been told the new channel's name
// (the Metadata of PropertiesChanged, heard on a connection of the benchmark's own). The bus is a
// dbus-daemon of the benchmark's own; the sound goes to a null sink of a sound server of its own.
//
// media_keys_bench [--switches=N]

#include <QApplication>
#include <QDBusArgument>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/CurrentChannel.h"
#include "app/MediaControls.h"
#include "support/PrivateSessionBus.h"
#include "support/PropertiesChangedListener.h"
#include "support/SoundServer.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/TestMedia.h"

namespace {

using Clock = std::chrono::steady_clock;
using Allowance = streaming::ProviderServer::Allowance;

constexpr int kDefaultSwitches = 20;
constexpr int kChannels = 5;
constexpr int kTimeoutMs = 15'000;
// How long a channel plays before the next switch: its neighbours are ready, with a key frame.
constexpr int kSettleMs = 3000;
constexpr double kOnScreenMedianTarget = 0.05;
constexpr double kToldTarget = 0.2;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
  double median = 0;
  double p90 = 0;
  double longest = 0;
  int missed = 0;
};

Figures Summarise(std::vector<double> seconds, int missed) {
  if (seconds.empty()) return {0, 0, 0, missed};
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double share) {
    return seconds[std::min(seconds.size() - 1,
                            static_cast<size_t>(share * static_cast<double>(seconds.size())))];
  };
  return {at(0.5), at(0.9), seconds.back(), missed};
}

QString ChannelName(int row) { return QString("Канал %1").arg(row); }

// The row after `row` going down the list and back up.
int NextRow(int row, int& step) {
  if (row + step < 1 || row + step > kChannels) step = -step;
  return row + step;
}

// Seconds from `start` until the channel of `row` is the one chosen and its picture shows.
std::optional<double> OnScreen(PlaybackWindow& window, int row, Clock::time_point start) {
  const QDeadlineTimer deadline(kTimeoutMs);
  while (CurrentChannelName != ChannelName(row) ||
         !picturecheck::ShowsTestPattern(window.VideoArea())) {
    if (deadline.hasExpired()) return std::nullopt;
    QTest::qWait(1);
  }
  return SecondsSince(start);
}

// Switches `switches` times to the neighbour, each time with `change(step)`, after the channel
// has played long enough for its neighbours to be ready.
Figures ZapNeighbours(PlaybackWindow& window, int switches,
                      const std::function<void(int step)>& change) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pauseMs(kSettleMs, kSettleMs + 1000);
  std::vector<double> seen;
  int missed = 0;
  int step = 1;
  window.ChooseRow(1);
  for (int i = 0, row = 1; i < switches; ++i) {
    QTest::qWait(pauseMs(random));
    row = NextRow(row, step);
    const auto start = Clock::now();
    change(step);
    if (const std::optional<double> seconds = OnScreen(window, row, start)) {
      seen.push_back(*seconds);
    } else {
      ++missed;
    }
  }
  return Summarise(seen, missed);
}

// Starts playerctl's next or previous on the bus and lets the event loop run while it goes.
void Playerctl(const PrivateSessionBus& bus, std::vector<std::unique_ptr<QProcess>>& running,
               int step) {
  auto playerctl = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  playerctl->setProcessEnvironment(environment);
  playerctl->start("playerctl", {"--player=efir", step > 0 ? "next" : "previous"});
  running.push_back(std::move(playerctl));
}

bool ToldTitle(const PropertiesChangedListener& listener, qsizetype from, const QString& title) {
  for (qsizetype each = from; each < listener.Told().size(); ++each) {
    const QVariantMap metadata = qdbus_cast<QVariantMap>(listener.Told()[each].value("Metadata"));
    if (metadata.value("xesam:title") == title) return true;
  }
  return false;
}

// Seconds from a double click on the next row until the bus has been told the channel's name.
Figures MetadataTold(PlaybackWindow& window, const PrivateSessionBus& bus, int switches) {
  const PropertiesChangedListener listener(bus.Address(), "/org/mpris/MediaPlayer2",
                                           "org.mpris.MediaPlayer2.Player");
  std::vector<double> told;
  int missed = 0;
  int step = 1;
  for (int i = 0, row = 1; i < switches; ++i) {
    QTest::qWait(500);
    row = NextRow(row, step);
    const qsizetype before = listener.Told().size();
    const auto click = Clock::now();
    window.ChooseRow(row);
    if (WaitFor([&] { return ToldTitle(listener, before, ChannelName(row)); }, kTimeoutMs)) {
      told.push_back(SecondsSince(click));
    } else {
      ++missed;
    }
  }
  return Summarise(told, missed);
}

void Print(const char* what, const Figures& figures) {
  std::printf("%-44s median %.3f s  p90 %.3f s  longest %.3f s", what, figures.median, figures.p90,
              figures.longest);
  if (figures.missed > 0) std::printf("  (%d never)", figures.missed);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) try {
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  int switches = kDefaultSwitches;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--switches=", 11) == 0)
      switches = std::max(1, std::atoi(argv[i] + 11));
  }
  const SoundServer sound;
  qputenv("PULSE_SERVER", sound.Address());
  const PrivateSessionBus& bus = PrivateSessionBus::OfThisProcess();
  const streaming::ProviderServer provider(testmedia::BroadcastClips(kChannels), Allowance::Many);
  bool met = true;
  {
    PlaybackWindow window;
    Entries entries;
    for (int channel = 0; channel < kChannels; ++channel)
      entries.emplace_back(ChannelName(channel + 1), provider.Url(channel));
    window.Fill(entries);
    const MediaControls controls(window.Form());
    if (!WaitFor([&] { return !controls.BusName().isEmpty(); }, kTimeoutMs))
      throw std::runtime_error("the media controls took no name on the bus");

    std::vector<std::unique_ptr<QProcess>> running;
    const Figures byBus =
        ZapNeighbours(window, switches, [&](int step) { Playerctl(bus, running, step); });
    Print("playerctl next/previous to a ready neighbour", byBus);
    window.Form().Panel1DblClick(nullptr);
    const Figures byKey = ZapNeighbours(window, switches, [&](int step) {
      QTest::keyClick(window.Form().windowHandle(), step > 0 ? Qt::Key_Down : Qt::Key_Up);
    });
    window.Form().Panel1DblClick(nullptr);
    Print("full screen Down/Up to a ready neighbour", byKey);
    const bool onScreenMet = byBus.missed == 0 && byBus.median <= kOnScreenMedianTarget;
    std::printf("target: playerctl to a ready neighbour on screen median <= %.2f s: %s\n",
                kOnScreenMedianTarget, onScreenMet ? "met" : "NOT met");

    const Figures told = MetadataTold(window, bus, switches);
    Print("double click to Metadata told on the bus", told);
    const bool toldMet = told.missed == 0 && told.longest <= kToldTarget;
    std::printf("target: Metadata told within %.1f s of every change: %s\n", kToldTarget,
                toldMet ? "met" : "NOT met");
    met = onScreenMet && toldMet;
    window.Choose("", "");
  }
  std::printf("media keys targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "media keys: %s\n", error.what());
  return 1;
}
