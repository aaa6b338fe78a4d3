// Watching a live channel through a troubled relay: the stream comes in bursts, each held back
// 50-400 ms, with a 1.5 s outage every 30 s. efir and the stock player (the mpv command-line
// player) each watch it for 3 minutes, one after the other in the same run, each through a
// relay of its own that troubles it the same way, with their sound going to a sound server of
// the benchmark's own. Figures: the time the picture stood still (stretches of more than
// kStillMs without the stream's position moving on), the longest such stretch after the first
// 10 s, and the sound's underruns. Targets: efir's stalled time at most the stock player's,
// none longer than 0.3 s after the first 10 s, and no underrun.
//
// steady_bench [--seconds=N] [--outage=MS]: watch each for N seconds instead of 180; outages
// of MS milliseconds instead of 1500 (up to 4000, within the time a stream that stands still is
// taken for broken), to see what a buffer too small for them does. Needs the mpv and
// pulseaudio packages; runs under a display (scripts/run-benchmarks.sh starts one).

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/EventLoopWaits.h"
#include "support/SoundServer.h"
#include "support/StockPlayer.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"
#include "support/streaming/TroubledRelay.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDefaultSeconds = 180;
// A clip longer than a watch, so that no loop of it puts a jump into the stream.
constexpr int kClipSeconds = kDefaultSeconds + 20;
constexpr streaming::Trouble kTrouble{
    .shortestHold = 50ms, .longestHold = 400ms, .outage = 1500ms, .outageEvery = 30s};
constexpr int kLongestOutageMs = 4000;
// A stand-still longer than this is a stall: three frames of the clip's 25 a second.
constexpr qint64 kStillMs = 120;
constexpr qint64 kSettlingMs = 10'000;
constexpr double kLongestTarget = 0.3;
constexpr int kLookEveryMs = 10;

struct Watch {
  bool played = false;
  double stalled = 0;  // seconds, all stand-stills of more than kStillMs together
  std::vector<std::pair<double, double>>
      stalls;                 // when each began (s after the first move), how long
  double longestSettled = 0;  // seconds, the longest stand-still after the first 10 s
  int underruns = 0;
};

// Watches the stream's position, read by `position` (not positive while it has none), for
// `seconds` from its first move, and counts the sound's underruns meanwhile.
Watch WatchPosition(const std::function<double()>& position, int seconds,
                    const SoundServer& sound) {
  Watch watch;
  double last = 0;
  if (!Await([&] { return (last = position()) > 0; }, 15'000)) return watch;
  if (!Await([&] { return position() != last; }, 15'000)) return watch;
  watch.played = true;
  const int underrunsBefore = sound.Underruns();
  QElapsedTimer since;
  since.start();
  QElapsedTimer still;
  still.start();
  const auto stoodStill = [&] {
    const qint64 stood = still.elapsed();
    if (stood <= kStillMs) return;
    const double seconds = static_cast<double>(stood) / 1000.0;
    const qint64 began = since.elapsed() - stood;
    watch.stalled += seconds;
    watch.stalls.emplace_back(static_cast<double>(began) / 1000.0, seconds);
    if (began > kSettlingMs) watch.longestSettled = std::max(watch.longestSettled, seconds);
  };
  last = position();
  while (since.elapsed() < seconds * 1000LL) {
    RunEventLoop(kLookEveryMs);
    const double now = position();
    if (now <= 0 || now == last) continue;
    stoodStill();
    last = now;
    still.restart();
  }
  stoodStill();
  watch.underruns = sound.Underruns() - underrunsBefore;
  return watch;
}

Watch Efir(const QString& clip, const streaming::Trouble& trouble, int seconds,
           const SoundServer& sound) {
  const streaming::TroubledRelay relay(clip, trouble);
  PlaybackWindow window;
  window.Choose("Канал", relay.Url());
  return WatchPosition([] { return PlaybackWindow::Position(); }, seconds, sound);
}

Watch Stock(const QString& clip, const streaming::Trouble& trouble, int seconds,
            const SoundServer& sound) {
  const streaming::TroubledRelay relay(clip, trouble);
  StockPlayer player({"--ao=pulse", "--geometry=640x360+0+0", relay.Url()});
  return WatchPosition([&] { return player.Number("time-pos"); }, seconds, sound);
}

void Print(const char* who, const Watch& watch) {
  if (!watch.played) {
    std::printf("  %-20s did not play\n", who);
    return;
  }
  std::printf("  %-20s stalled %6.3f s in %2zu stalls, longest after 10 s %.3f s, underruns %d\n",
              who, watch.stalled, watch.stalls.size(), watch.longestSettled, watch.underruns);
  for (const auto& [began, seconds] : watch.stalls)
    std::printf("  %-20s   stall at %6.1f s for %.3f s\n", "", began, seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) try {
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  int seconds = kDefaultSeconds;
  streaming::Trouble trouble = kTrouble;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0)
      seconds = std::clamp(std::atoi(argv[i] + 10), 1, kDefaultSeconds);
    else if (std::strncmp(argv[i], "--outage=", 9) == 0)
      trouble.outage =
          std::chrono::milliseconds(std::clamp(std::atoi(argv[i] + 9), 0, kLongestOutageMs));
  }
  const SoundServer sound;
  qputenv("PULSE_SERVER", sound.Address());
  // Made before anything is timed.
  const QString clip = testmedia::BroadcastLikeClip(0, kClipSeconds);

  std::printf("a live channel through a troubled relay, outages of %lld ms, %d s each:\n",
              static_cast<long long>(trouble.outage.count()), seconds);
  const Watch efir = Efir(clip, trouble, seconds, sound);
  Print("efir", efir);
  const Watch stock = Stock(clip, trouble, seconds, sound);
  Print("stock player (mpv)", stock);
  const bool met = efir.played && stock.played && efir.stalled <= stock.stalled &&
                   efir.longestSettled <= kLongestTarget && efir.underruns == 0;
  std::printf("steady targets: stalled <= %.3f s, longest after 10 s <= %.1f s, no underrun: %s\n",
              stock.stalled, kLongestTarget, met ? "met" : "NOT met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "steady: %s\n", error.what());
  return 1;
}
