// Channel switching against each stream's own limit. Over loopback live channels joined
// mid-stream, each switch gets two figures: when the new channel's picture can be seen in the
// video area (read back from the screen), counted from the list's double-click handler; and
// the stream's limit, the time from the player's connection (for UDP, from the double click)
// until the server had sent the whole of the first key frame the player can decode. What lies
// between the two is ours. Measured with efir's options, the engine's stock options and its
// low-latency profile; a live MPEG-TS channel over HTTP, which efir fetches itself, also with
// efir's options as the engine reads it itself. Also the time until a connection that cannot
// succeed is reported.
//
// Then, over a loopback provider of five channels at addresses without a media suffix, a
// double click on the row just below or above the playing one, with its neighbours kept ready,
// for a provider that allows many connections, one that refuses a second one and one that
// cuts the older one off, each with the time until the new channel's sound plays; cold
// switches there beside it; how long the playing channel's picture stands when that last
// provider cuts it off; and what keeping two full-HD neighbours ready costs the processor
// and memory. The sound goes to a null sink of a sound server of the benchmark's own.
//
// The "cbr-nob" pair is the "cbr" one without B-frames: a stream that declares a reorder depth,
// as x264's B-pyramid does, has its first picture held back by the decoder until it has
// decoded that many more, which the difference between the two shows.
//
// The same for an HLS provider: ready neighbours by a double click and by Up/Down in full
// screen, cold switches beside them, and what keeping two 720p HLS neighbours ready costs.
//
// Then a viewer who flips through a generous provider's channels in full screen: Down once
// every 1.0 to 1.6 s, and BackSpace back and forth, each with the time until the new channel's
// picture is on the screen and until the banner of the channel it goes to is; and 100 quick
// presses of Down, which must end on the channel they lead to.
//
// zap_bench [--switches=N] [--efir-only] [--while-guide-reads] [KIND...]: KIND is one of the
// short names below, or "file", "failures", "neighbours", "cut-off", "ready-cost",
// "hls-neighbours", "hls-ready-cost", "flipping" or "presses"; all by default. With
// --while-guide-reads a 150 MB guide is read into an index over and over meanwhile, as the
// program reads one off the GUI thread.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/ChannelBanner.h"
#include "app/CurrentChannel.h"
#include "app/LastPicture.h"
#include "platform/com/ComPtr.h"
#include "platform/feeds/ReadyFeeds.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "platform/media/ReadySources.h"
#include "playback/ReadyNeighbours.h"
#include "support/DialogWatcher.h"
#include "support/LargeGuide.h"
#include "support/SoundServer.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultSwitches = 20;
constexpr int kPictureTimeoutMs = 15000;
// Ours, after the stream's limit.
constexpr double kMedianTarget = 0.1;
constexpr double kP90Target = 0.2;
// A fed stream's first key frame on screen, ours after the stream's limit.
constexpr double kColdKeyFrameMedian = 0.05;
constexpr double kColdKeyFrameP90 = 0.1;
// Against the stock options: where they take long, ours take at most this share of it.
constexpr double kStockShare = 0.55;
constexpr double kStockSlow = 0.5;

double SecondsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double>(end - start).count();
}

struct Figures {
  double median = 0;
  double p90 = 0;
};

Figures Summarise(std::vector<double> seconds) {
  if (seconds.empty()) return {};
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double share) {
    return seconds[std::min(seconds.size() - 1,
                            static_cast<size_t>(share * static_cast<double>(seconds.size())))];
  };
  return {at(0.5), at(0.9)};
}

// The stream's limit for a switch to channel `channel` (0 or 1) made at `click`: seconds from
// the player's connection (for UDP, from the click) until the server had sent the first
// decodable key frame whole; nullopt while the server has not seen that yet.
using Limit = std::function<std::optional<double>(int channel, Clock::time_point click)>;

// A pair of live channels of one kind, served while it lives.
struct Kind {
  const char* key;
  const char* description;
  bool soundOnly;
  std::shared_ptr<void> servers;
  QString addresses[2];
  Limit limit;
};

template <class Server>
Limit JoinLimit(std::shared_ptr<Server> first, std::shared_ptr<Server> second) {
  return [first, second](int channel, Clock::time_point click) -> std::optional<double> {
    const auto join = (channel == 0 ? first : second)->Joins().FirstSince(click);
    if (!join || !join->keyFrameSent) return std::nullopt;
    return SecondsSince(join->connected, *join->keyFrameSent);
  };
}

// Keeps both servers of a pair running while the kind lives.
template <class Server>
std::shared_ptr<void> Both(std::shared_ptr<Server> first, std::shared_ptr<Server> second) {
  return std::make_shared<std::pair<std::shared_ptr<Server>, std::shared_ptr<Server>>>(first,
                                                                                       second);
}

// A kind whose servers log the players' joins.
template <class Server>
Kind JoinedKind(const char* key, const char* description, std::shared_ptr<Server> first,
                std::shared_ptr<Server> second, bool soundOnly = false) {
  return {key,
          description,
          soundOnly,
          Both(first, second),
          {first->Url(), second->Url()},
          JoinLimit(first, second)};
}

template <class Server>
Kind ClipKind(const char* key, const char* description, const QString& clip0, const QString& clip1,
              bool soundOnly = false) {
  return JoinedKind(key, description, std::make_shared<Server>(clip0),
                    std::make_shared<Server>(clip1), soundOnly);
}

Kind UdpKind(const char* key, const char* description, const QString& clip0, const QString& clip1) {
  auto first = std::make_shared<streaming::UdpBroadcaster>(clip0);
  auto second = std::make_shared<streaming::UdpBroadcaster>(clip1);
  Limit limit = [first, second](int channel, Clock::time_point click) -> std::optional<double> {
    const auto sent = (channel == 0 ? first : second)->KeyFrameSentAfter(click);
    if (!sent) return std::nullopt;
    return SecondsSince(click, *sent);
  };
  return {key, description, false, Both(first, second), {first->Url(), second->Url()}, limit};
}

struct Profile {
  PlayerProfile profile;
  const char* name;
};

constexpr Profile kProfiles[] = {{PlayerProfile::Efir, "efir"},
                                 {PlayerProfile::Stock, "stock"},
                                 {PlayerProfile::LowLatency, "low-latency"}};

// Whether the picture of the channel left is still held over the full-screen video area.
bool LastPictureHeld() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (const auto* last = qobject_cast<const LastPicture*>(widget); last && last->isVisible())
      return true;
  }
  return false;
}

// Whether the video area shows the pattern of the channel that plays, not the last picture
// of the one left.
bool NewPictureShows(PlaybackWindow& window) {
  return !LastPictureHeld() && picturecheck::ShowsTestPattern(window.VideoArea());
}

// Looks at the video area as often as it can (a grab and a look take ~9 ms), running the
// event loop in between, until the pattern shows.
bool PictureSeen(PlaybackWindow& window) {
  const QDeadlineTimer deadline(kPictureTimeoutMs);
  while (!NewPictureShows(window)) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(1);
  }
  return true;
}

// How far the stream moves on before sound counts as playing: a position that stands at the
// start is not yet sound.
constexpr double kSoundMoved = 0.05;

// Waits until the stream's position, which the sound's clock drives when there is no picture,
// has moved on by kSoundMoved from where it first stood.
bool SoundPlays() {
  std::optional<double> first;
  return WaitFor(
      [&] {
        const double now = PlaybackWindow::Position();
        if (now < 0) return false;
        if (!first) first = now;
        return now >= *first + kSoundMoved;
      },
      kPictureTimeoutMs);
}

struct Zapping {
  Figures ours;      // on screen minus the limit
  Figures onScreen;  // from the double click
  Figures limit;
  int missed = 0;  // switches where the picture or the limit never came
  Figures heard;   // the sound, from the double click (switches to neighbours only)
};

// Switches back and forth between the kind's two channels; the first switch, which also starts
// a player engine with the profile's options, is not counted. The pauses between switches are
// random and longer than a key-frame interval, so that the joins fall evenly between key frames.
Zapping Zap(PlaybackWindow& window, const Kind& kind, PlayerProfile profile, int switches,
            PictureDrawing drawing = PictureDrawing::Chosen) {
  const GraphClassRegistration profiled{{.player = {.profile = profile, .drawing = drawing}}};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pauseMs(1000, 2000);
  std::vector<double> ours;
  std::vector<double> onScreen;
  std::vector<double> limits;
  int missed = 0;
  for (int i = 0; i <= switches; ++i) {
    const int channel = i % 2;
    const auto click = Clock::now();
    window.Choose(QString("Канал %1").arg(channel + 1), kind.addresses[channel]);
    const bool seen = kind.soundOnly ? SoundPlays() : PictureSeen(window);
    const double seenAfter = SecondsSince(click) - (kind.soundOnly ? kSoundMoved : 0);
    std::optional<double> limit;
    WaitFor([&] { return (limit = kind.limit(channel, click)).has_value(); }, 2000);
    if (i > 0) {
      if (seen && limit) {
        onScreen.push_back(seenAfter);
        limits.push_back(*limit);
        ours.push_back(seenAfter - *limit);
      } else {
        ++missed;
      }
    }
    QTest::qWait(pauseMs(random));
  }
  return {Summarise(ours), Summarise(onScreen), Summarise(limits), missed, {}};
}

void Print(const Kind& kind, const char* profile, const Zapping& zapping) {
  std::printf(
      "%-34s %-11s ours: median %6.3f s p90 %6.3f s   on screen: median %.3f s p90 %.3f s"
      "   limit: median %.3f s",
      kind.description, profile, zapping.ours.median, zapping.ours.p90, zapping.onScreen.median,
      zapping.onScreen.p90, zapping.limit.median);
  if (zapping.missed > 0) std::printf("  (%d never)", zapping.missed);
  std::printf("\n");
  std::fflush(stdout);
}

// Whether efir fetches the kind's streams itself and shows the first key frame it decodes
// before the engine's picture: live MPEG-TS over HTTP, named .ts.
bool Fed(const Kind& kind) {
  return std::ranges::all_of(kind.addresses, [](const QString& address) {
    return address.startsWith("http://") && address.endsWith(".ts");
  });
}

// The fed kind with its addresses named .m2ts, which efir leaves to the engine: the stream
// read as the engine reads it itself (the servers send the same stream for any path).
Kind ReadByTheEngine(const Kind& kind) {
  Kind engine = kind;
  for (QString& address : engine.addresses) {
    address.chop(2);
    address += "m2ts";
  }
  return engine;
}

// Whether a fed stream's first key frame came on screen within its target, where measured.
bool KeyFrameInTime(const std::optional<Zapping>& fed) {
  return !fed || (fed->missed == 0 && fed->ours.median <= kColdKeyFrameMedian &&
                  fed->ours.p90 <= kColdKeyFrameP90);
}

// Measures the kind with every profile and says whether efir's targets hold on it; with
// `efirOnly`, with efir's options alone, for tuning them, and says nothing of the targets.
// Only efir fetches a fed kind itself: the other profiles, the engine's own, are measured as
// the engine reads the streams, and so is efir's, to show what the feed gives.
bool Measure(PlaybackWindow& window, const Kind& kind, int switches, bool efirOnly) {
  const bool fed = Fed(kind);
  std::vector<Zapping> results;
  for (const Profile& profile : kProfiles) {
    if (efirOnly && profile.profile != PlayerProfile::Efir) continue;
    const bool own = profile.profile != PlayerProfile::Efir && fed;
    results.push_back(Zap(window, own ? ReadByTheEngine(kind) : kind, profile.profile, switches));
    Print(kind, profile.name, results.back());
  }
  std::optional<Zapping> fedOnScreen;
  if (fed && !kind.soundOnly) {
    Print(kind, "efir, read by the engine",
          Zap(window, ReadByTheEngine(kind), PlayerProfile::Efir, switches));
    // Drawn as on a desktop with OpenGL in hardware, straight on the screen.
    fedOnScreen = Zap(window, kind, PlayerProfile::Efir, switches, PictureDrawing::OpenGLOnScreen);
    Print(kind, "efir, OpenGL on screen", *fedOnScreen);
  }
  if (efirOnly) return false;
  const Zapping& efir = results[0];
  const Zapping& stock = results[1];
  const double stockBound = stock.onScreen.median > kStockSlow ? kStockShare * stock.onScreen.median
                                                               : stock.onScreen.median;
  // A fed picture shows as soon as its key frame is whole; sound waits for the engine.
  const bool keyFrameShown = fed && !kind.soundOnly;
  const double medianTarget = keyFrameShown ? kColdKeyFrameMedian : kMedianTarget;
  const double p90Target = keyFrameShown ? kColdKeyFrameP90 : kP90Target;
  const bool met = efir.missed == 0 && efir.ours.median <= medianTarget &&
                   efir.ours.p90 <= p90Target && efir.onScreen.median <= stockBound &&
                   KeyFrameInTime(fedOnScreen);
  std::printf("%-34s target: ours median <= %.2f s, p90 <= %.2f s, on screen <= %.3f s: %s\n",
              kind.description, medianTarget, p90Target, stockBound, met ? "met" : "NOT met");
  return met;
}

// Local files: how soon the first picture shows (from the double click), then for one file
// played on, the engine's own A/V difference and its dropped frames as time goes by.
void MeasureLocalFiles(PlaybackWindow& window, int switches) {
  const QString files[2] = {testmedia::BroadcastLikeClip(0), testmedia::BroadcastLikeClip(1)};
  constexpr double kTarget = 0.15;
  for (const Profile& profile : kProfiles) {
    const GraphClassRegistration profiled{{.player = {.profile = profile.profile}}};
    std::vector<double> seen;
    int missed = 0;
    for (int i = 0; i <= switches; ++i) {
      const auto click = Clock::now();
      window.Choose("Файл", files[i % 2]);
      const bool shown = PictureSeen(window);
      if (i > 0 && shown) seen.push_back(SecondsSince(click));
      if (i > 0 && !shown) ++missed;
      QTest::qWait(300);
    }
    const Figures figures = Summarise(seen);
    std::printf("%-34s %-11s on screen: median %.3f s p90 %.3f s%s\n", "local file", profile.name,
                figures.median, figures.p90, missed > 0 ? " (some never)" : "");
    if (profile.profile == PlayerProfile::Efir)
      std::printf("%-34s target: median < %.2f s: %s\n", "local file", kTarget,
                  figures.median < kTarget && missed == 0 ? "met" : "NOT met");
  }
  window.Choose("Файл", files[0]);
  const auto start = Clock::now();
  const auto engine = [](const char* property) {
    return EngineNumber(GraphBuilder.Get(), property).value_or(-1);
  };
  double dropsAtOne = 0;
  for (const double at : {1.0, 2.0, 5.0, 10.0, 20.0}) {
    QTest::qWait(static_cast<int>(1000 * (at - SecondsSince(start))));
    if (at == 1.0) dropsAtOne = engine("frame-drop-count") + engine("decoder-frame-drop-count");
    std::printf("%-34s after %4.1f s: A/V %+.3f s, frames dropped since 1 s: %.0f\n",
                "local file, played on", at, engine("avsync"),
                engine("frame-drop-count") + engine("decoder-frame-drop-count") - dropsAtOne);
  }
  std::fflush(stdout);
}

// How long the handler takes to report a connection that cannot succeed.
void MeasureFailure(PlaybackWindow& window, const char* what, const QString& address) {
  const DialogWatcher dialogs;
  QElapsedTimer timer;
  timer.start();
  window.Choose("Недоступный канал", address);
  std::printf("%-34s message after %.3f s%s\n", what, static_cast<double>(timer.elapsed()) / 1000.0,
              dialogs.Dialogs().size() == 1 ? "" : " (no message seen!)");
  std::fflush(stdout);
}

using Allowance = streaming::ProviderServer::Allowance;

constexpr int kProviderChannels = 5;
// How long a channel plays before the next switch: its neighbours are ready, with a key frame.
constexpr int kNeighboursSettleMs = 3000;
// A switch to a ready neighbour shows its picture within this time of the click.
constexpr double kReadyMedianTarget = 0.15;
constexpr double kReadyP90Target = 0.3;
// And its sound joins within this time of the click.
constexpr double kReadySoundTarget = 0.5;

struct ProviderKind {
  Allowance allowance;
  const char* description;
};

constexpr ProviderKind kProviders[] = {
    {Allowance::Many, "provider: many connections"},
    {Allowance::OneAtATime, "provider: 503 to a second one"},
    {Allowance::NewestOnly, "provider: cuts the older one"},
};

// How far the engine's sound clock moves on before the new channel's sound counts as playing.
constexpr double kSoundStep = 0.02;

// When a switch made at `click` shows its picture and plays its sound, in seconds from the
// click; nullopt for what did not come.
struct Arrival {
  std::optional<double> seen;
  std::optional<double> heard;
};

// Looks at the video area and the new stream's sound clock (`audio-pts`, there only while
// its sound plays) until both have come. The sound started as much before its clock was seen
// to move as the clock has moved since it was first read.
Arrival SeenAndHeard(PlaybackWindow& window, Clock::time_point click) {
  Arrival arrival;
  std::optional<double> firstClock;
  const QDeadlineTimer deadline(kPictureTimeoutMs);
  while ((!arrival.seen || !arrival.heard) && !deadline.hasExpired()) {
    if (!arrival.seen && NewPictureShows(window)) arrival.seen = SecondsSince(click);
    const std::optional<double> clock = EngineNumber(GraphBuilder.Get(), "audio-pts");
    if (!arrival.heard && clock) {
      if (!firstClock) firstClock = clock;
      if (*clock >= *firstClock + kSoundStep)
        arrival.heard = SecondsSince(click) - (*clock - *firstClock);
    }
    QTest::qWait(1);
  }
  return arrival;
}

// The row after `row` going down and up the list and back.
int NextRow(int row, int& step) {
  if (row + step < 1 || row + step > kProviderChannels) step = -step;
  return row + step;
}

// How the next channel is chosen: a double click on its row in the window, or Down and Up in
// full screen, as on a TV remote.
enum class Switching { DoubleClick, FullScreenKey };

// Puts `entries` into a fresh list of the window, rows 1 on, with nothing playing.
void ListAfresh(PlaybackWindow& window, const Entries& entries) {
  // A fresh list: one blank entry, which the first channel fills.
  window.Choose("", "");
  TValueListEditor& list = *window.Form().ValueListEditor1;
  for (int row = list.RowCount() - 1; row > 1; --row) list.DeleteRow(row);
  list.SetCells(0, 1, "");
  list.SetCells(1, 1, "");
  window.Fill(entries);
}

// The provider's channels, rows 1 on.
Entries ProviderEntries(const streaming::ProviderServer& server) {
  Entries entries;
  for (int channel = 0; channel < server.Channels(); ++channel)
    entries.emplace_back(QString("Канал %1").arg(channel + 1), server.Url(channel));
  return entries;
}

// The joins of the channel on a row, for its limit; null where they tell none.
using RowJoins = std::function<const streaming::JoinLog*(int row)>;

// Switches to the row next to the playing one, each after the channel has played long enough
// for its neighbours to be ready (where the provider allows), in the window's list of the
// provider's channels. With `cold`, no neighbour is kept ready. The first switch, a double
// click, is not counted.
Zapping ZapRows(PlaybackWindow& window, const Entries& entries, const RowJoins& joins, int switches,
                bool cold, Switching switching) {
  ListAfresh(window, entries);
  const auto readyAfter = NeighboursReadyAfter;
  if (cold) NeighboursReadyAfter = std::chrono::hours(1);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pauseMs(kNeighboursSettleMs, kNeighboursSettleMs + 1000);
  std::vector<double> ours;
  std::vector<double> onScreen;
  std::vector<double> limits;
  std::vector<double> heard;
  int missed = 0;
  int step = 1;
  const bool byKey = switching == Switching::FullScreenKey;
  for (int i = 0, row = 1; i <= switches; ++i, row = NextRow(row, step)) {
    const auto click = Clock::now();
    if (i > 0 && byKey)
      QTest::keyClick(window.Form().windowHandle(), step > 0 ? Qt::Key_Down : Qt::Key_Up);
    else
      window.ChooseRow(row);
    const Arrival arrival = SeenAndHeard(window, click);
    const bool seen = arrival.seen && arrival.heard;
    if (i == 0 && seen && byKey) window.Form().Panel1DblClick(nullptr);
    const double seenAfter = arrival.seen.value_or(0);
    const streaming::JoinLog* log = joins(row);
    const auto join = log ? log->FirstSince(click) : std::nullopt;
    if (i > 0 && seen) {
      onScreen.push_back(seenAfter);
      heard.push_back(*arrival.heard);
      if (join && join->keyFrameSent) {
        limits.push_back(SecondsSince(join->connected, *join->keyFrameSent));
        ours.push_back(seenAfter - limits.back());
      }
    } else if (i > 0) {
      ++missed;
    }
    QTest::qWait(pauseMs(random));
  }
  NeighboursReadyAfter = readyAfter;
  if (byKey) window.Form().Panel1DblClick(nullptr);
  window.Choose("", "");
  return {Summarise(ours), Summarise(onScreen), Summarise(limits), missed, Summarise(heard)};
}

Zapping ZapNeighbours(PlaybackWindow& window, Allowance allowance, int switches, bool cold,
                      Switching switching = Switching::DoubleClick) {
  const streaming::ProviderServer server(testmedia::BroadcastClips(kProviderChannels), allowance);
  return ZapRows(
      window, ProviderEntries(server), [&server](int row) { return &server.Joins(row - 1); },
      switches, cold, switching);
}

// The channels of one HLS provider: one live channel under as many addresses, every other one
// without a suffix.
Entries HlsProviderEntries(const streaming::HlsServer& server) {
  Entries entries;
  for (int channel = 0; channel < kProviderChannels; ++channel)
    entries.emplace_back(QString("HLS %1").arg(channel + 1),
                         server.ChannelUrl(QString::number(channel + 1), channel % 2 == 0));
  return entries;
}

void PrintNeighbours(const char* description, const char* how, const Zapping& zapping) {
  std::printf(
      "%-34s %-11s on screen: median %.3f s p90 %.3f s   ours (cold joins): median %6.3f s p90 "
      "%6.3f s   limit: median %.3f s   sound: median %.3f s p90 %.3f s",
      description, how, zapping.onScreen.median, zapping.onScreen.p90, zapping.ours.median,
      zapping.ours.p90, zapping.limit.median, zapping.heard.median, zapping.heard.p90);
  if (zapping.missed > 0) std::printf("  (%d never)", zapping.missed);
  std::printf("\n");
  std::fflush(stdout);
}

// Whether switches to ready neighbours showed their picture and played their sound in time.
bool ReadyMet(const Zapping& ready) {
  return ready.missed == 0 && ready.onScreen.median <= kReadyMedianTarget &&
         ready.onScreen.p90 <= kReadyP90Target && ready.heard.median <= kReadySoundTarget;
}

// Ready neighbours where the provider allows them; cold switches to the same rows beside them.
bool MeasureNeighbours(PlaybackWindow& window, int switches) {
  bool met = true;
  for (const ProviderKind& provider : kProviders) {
    const Zapping ready = ZapNeighbours(window, provider.allowance, switches, false);
    PrintNeighbours(provider.description, "ready", ready);
    const Zapping cold = ZapNeighbours(window, provider.allowance, switches, true);
    PrintNeighbours(provider.description, "cold", cold);
    const bool coldMet =
        cold.missed == 0 && cold.ours.median <= kMedianTarget && cold.ours.p90 <= kP90Target;
    const bool readyMet = provider.allowance != Allowance::Many || ReadyMet(ready);
    std::printf(
        "%-34s target: ready on screen median <= %.2f s, p90 <= %.1f s, sound median <= %.1f s "
        "(where allowed); cold ours median <= %.1f s, p90 <= %.1f s: %s\n",
        provider.description, kReadyMedianTarget, kReadyP90Target, kReadySoundTarget, kMedianTarget,
        kP90Target, readyMet && coldMet ? "met" : "NOT met");
    met &= readyMet && coldMet;
  }
  const Zapping byKey =
      ZapNeighbours(window, Allowance::Many, switches, false, Switching::FullScreenKey);
  PrintNeighbours(kProviders[0].description, "ready, key", byKey);
  const bool keyMet = ReadyMet(byKey);
  std::printf(
      "%-34s target: full screen Up/Down on screen median <= %.2f s, p90 <= %.1f s, sound "
      "median <= %.1f s: %s\n",
      kProviders[0].description, kReadyMedianTarget, kReadyP90Target, kReadySoundTarget,
      keyMet ? "met" : "NOT met");
  return met && keyMet;
}

// The longest time the playing stream's position stands still within `milliseconds`, once it
// has moved on from where it was first read: the sound may hold the first pictures while it
// starts.
double LongestStill(int milliseconds) {
  constexpr double kStartedSeconds = 0.3;
  const double first = PlaybackWindow::Position();
  double longest = 0;
  double last = first;
  bool started = false;
  QElapsedTimer watch;
  watch.start();
  qint64 lastMove = 0;
  while (watch.elapsed() < milliseconds) {
    // A stream opened again has no position, then stands at 0 until its first time stamp: it
    // stands still all that time.
    const double now = PlaybackWindow::Position();
    if (now > 0 && now != last) {
      last = now;
      lastMove = watch.elapsed();
    }
    started = started || last >= first + kStartedSeconds;
    if (started)
      longest = std::max(longest, static_cast<double>(watch.elapsed() - lastMove) / 1000.0);
    QTest::qWait(5);
  }
  return longest;
}

// A provider that cuts the older connection off cuts the playing channel once its neighbours
// are made ready: how long its picture stands then, until the reconnection has brought it
// back. Each round is a provider of its own, as a provider's limit is learned for the rest of
// the run.
void MeasureCutOffStops(PlaybackWindow& window, int rounds) {
  std::vector<double> stops;
  for (int round = 0; round < rounds; ++round) {
    const streaming::ProviderServer server(testmedia::BroadcastClips(3), Allowance::NewestOnly);
    ListAfresh(window, ProviderEntries(server));
    window.ChooseRow(2);
    // The neighbours are made ready 2 s after the picture moves, and the cut comes with them.
    if (WaitFor([&] { return picturecheck::ShowsTestPattern(window.VideoArea()); },
                kPictureTimeoutMs))
      stops.push_back(LongestStill(7000));
  }
  window.Choose("", "");
  const Figures figures = Summarise(stops);
  std::printf("%-34s playing channel's stop when cut off: median %.3f s p90 %.3f s (%zu rounds)\n",
              kProviders[2].description, figures.median, figures.p90, stops.size());
  std::fflush(stdout);
}

// Ready HLS neighbours of 2 s segments, by a double click and by Up/Down in full screen; cold
// switches to the same rows beside them, against the joins' limit.
bool MeasureHlsNeighbours(PlaybackWindow& window, int switches) {
  const streaming::HlsServer server(2, 0);
  const Entries entries = HlsProviderEntries(server);
  const RowJoins none = [](int) -> const streaming::JoinLog* { return nullptr; };
  const char* description = "HLS provider, 2 s segments";
  const Zapping ready = ZapRows(window, entries, none, switches, false, Switching::DoubleClick);
  PrintNeighbours(description, "ready", ready);
  const Zapping byKey = ZapRows(window, entries, none, switches, false, Switching::FullScreenKey);
  PrintNeighbours(description, "ready, key", byKey);
  // Only cold switches make joins: every playlist request after the click counts as one.
  const Zapping cold = ZapRows(
      window, entries, [&server](int) { return &server.Joins(); }, switches, true,
      Switching::DoubleClick);
  PrintNeighbours(description, "cold", cold);
  const bool met = ReadyMet(ready) && ReadyMet(byKey);
  std::printf(
      "%-34s target: ready on screen median <= %.2f s, p90 <= %.1f s, sound median <= %.1f s: "
      "%s\n",
      description, kReadyMedianTarget, kReadyP90Target, kReadySoundTarget, met ? "met" : "NOT met");
  return met;
}

// Processor seconds each thread has used so far, by name, from the system's accounting.
std::map<QString, double> ThreadSeconds() {
  std::map<QString, double> seconds;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm("/proc/self/task/" + task + "/comm");
    QFile stat("/proc/self/task/" + task + "/stat");
    if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The fields after the name in parentheses: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.sliced(line.lastIndexOf(')') + 2).split(' ');
    seconds[QString::fromUtf8(comm.readAll()).trimmed()] +=
        (fields.value(11).toDouble() + fields.value(12).toDouble()) /
        static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return seconds;
}

// Channels kept ready while nothing plays: the processor share of the threads that feed
// them (ours and the network access's) and the most they hold, for each and for all.
struct ReadyCost {
  double share;      // of one core, for all
  double megabytes;  // at most, for all
};

ReadyCost ReadyCostOf(const QStringList& channels) {
  constexpr int kSeconds = 10;
  ComPtr<IReadySources> sources;
  CoCreateInstance(CLSID_ReadySources, nullptr, CLSCTX_INPROC_SERVER, IID_IReadySources,
                   sources.Receive());
  std::vector<std::u16string> texts;
  texts.reserve(static_cast<std::size_t>(channels.size()));
  for (const QString& channel : channels) texts.push_back(channel.toStdU16String());
  std::vector<LPCWSTR> addresses;
  addresses.reserve(texts.size());
  for (const std::u16string& text : texts) addresses.push_back(text.c_str());
  sources->KeepReady(addresses.data(), static_cast<LONG>(addresses.size()));
  QTest::qWait(1000);
  const std::map<QString, double> before = ThreadSeconds();
  qsizetype most = 0;
  const QDeadlineTimer end{std::chrono::seconds(kSeconds)};
  while (!end.hasExpired()) {
    most = std::max(most, readyfeeds::ReadyBytes());
    QTest::qWait(50);
  }
  // The threads that serve the channels carry the program's name; every other one counts.
  double used = 0;
  for (const auto& [name, seconds] : ThreadSeconds()) {
    const double spent = seconds - (before.contains(name) ? before.at(name) : 0);
    if (spent > 0.05) std::printf("  %-20s %.2f s\n", qPrintable(name), spent);
    if (name != QCoreApplication::applicationName().left(15)) used += spent;
  }
  sources->KeepReady(nullptr, 0);
  return {used / kSeconds, static_cast<double>(most) / (1024 * 1024)};
}

// Two channels kept ready: what each costs.
void MeasureReadyCost(const char* description, const QString& first, const QString& second) {
  const ReadyCost cost = ReadyCostOf({first, second});
  const double share = cost.share / 2;
  const double megabytes = cost.megabytes / 2;
  std::printf(
      "%-34s each: %.1f %% of one core, at most %.1f MB held (%d ready)   target: <= 10 %%, "
      "<= 64 MB: %s\n",
      description, 100 * share, megabytes, 2, share <= 0.1 && megabytes <= 64 ? "met" : "NOT met");
  std::fflush(stdout);
}

void MeasureTsReadyCost() {
  const std::vector<QString> clips(ReadyNeighbours::kMostReady, testmedia::HighDefinitionClip());
  const streaming::ProviderServer server(clips, Allowance::Many);
  MeasureReadyCost("ready neighbour, 1080p50", server.Url(0), server.Url(1));
  // As many as a viewer who flips has kept ready.
  QStringList all;
  for (int channel = 0; channel < ReadyNeighbours::kMostReady; ++channel)
    all.append(server.Url(channel));
  const ReadyCost cost = ReadyCostOf(all);
  constexpr double kShareTarget = 0.3;
  constexpr double kMegabytesTarget = 200;
  std::printf(
      "%-34s in all: %.1f %% of one core, at most %.1f MB held (%d ready)   target: <= %.0f %%, "
      "<= %.0f MB: %s\n",
      "ready neighbours, 1080p50", 100 * cost.share, cost.megabytes, ReadyNeighbours::kMostReady,
      100 * kShareTarget, kMegabytesTarget,
      cost.share <= kShareTarget && cost.megabytes <= kMegabytesTarget ? "met" : "NOT met");
  std::fflush(stdout);
}

void MeasureHlsReadyCost() {
  const streaming::HlsServer server(2, 0, streaming::HlsServer::Size::HighDefinition);
  MeasureReadyCost("ready HLS neighbour, 720p25", server.ChannelUrl("1", true),
                   server.ChannelUrl("2", false));
}

constexpr int kFlipChannels = 6;
// Flipping: the picture and the banner on the screen this soon after the key.
constexpr double kFlipMedianTarget = 0.15;
constexpr double kFlipP90Target = 0.3;
constexpr double kBannerTarget = 0.05;

const ChannelBanner* TheBanner() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (const auto* banner = qobject_cast<const ChannelBanner*>(widget)) return banner;
  }
  return nullptr;
}

// Whether the screen shows the banner with a text other than `before`: nearly every pixel of
// its letters and their outline on the screen is the banner's own.
bool NewBannerOnScreen(const QString& before) {
  const ChannelBanner* banner = TheBanner();
  if (!banner || !banner->isVisible() || banner->Text() == before) return false;
  const QImage drawn = const_cast<ChannelBanner*>(banner)->grab().toImage();
  const QRect area = banner->geometry();
  const QImage shown = banner->screen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(drawn.format());
  const QRegion shape = banner->mask();
  int inside = 0;
  int same = 0;
  for (int y = 0; y < std::min(drawn.height(), shown.height()); y += 2) {
    for (int x = 0; x < std::min(drawn.width(), shown.width()); x += 2) {
      if (!shape.contains(QPoint(x, y))) continue;
      ++inside;
      if (drawn.pixel(x, y) == shown.pixel(x, y)) ++same;
    }
  }
  return inside > 0 && same >= inside * 9 / 10;
}

// Plays row 1 of the provider's channels and takes the picture full screen.
bool WatchFullScreen(PlaybackWindow& window, const streaming::ProviderServer& server) {
  ListAfresh(window, ProviderEntries(server));
  window.ChooseRow(1);
  if (!PictureSeen(window)) return false;
  window.Form().Panel1DblClick(nullptr);
  QTest::qWait(kNeighboursSettleMs);
  return true;
}

struct Flipping {
  Figures onScreen;
  Figures banner;
  int missed = 0;
};

// Presses `key` on the full-screen window once every 1.0 to 1.6 s, `switches` times after a
// first press; each time, how soon the banner of the new channel shows (the corner differs
// from before the key) and then its picture.
Flipping Flip(PlaybackWindow& window, Qt::Key key, int switches) {
  const streaming::ProviderServer server(testmedia::BroadcastClips(kFlipChannels), Allowance::Many);
  Flipping flipping;
  if (!WatchFullScreen(window, server)) return {{}, {}, switches};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pauseMs(1000, 1600);
  std::vector<double> seen;
  std::vector<double> banner;
  for (int i = 0; i <= switches; ++i) {
    const ChannelBanner* bannerBefore = TheBanner();
    const QString textBefore =
        bannerBefore && bannerBefore->isVisible() ? bannerBefore->Text() : QString();
    const auto press = Clock::now();
    // BackSpace first needs a channel to go back to.
    QTest::keyClick(window.Form().windowHandle(), i == 0 ? Qt::Key_Down : key);
    std::optional<double> bannerAfter;
    const QDeadlineTimer deadline(kPictureTimeoutMs);
    while (!bannerAfter && !deadline.hasExpired()) {
      if (NewBannerOnScreen(textBefore)) bannerAfter = SecondsSince(press);
      QTest::qWait(1);
    }
    const bool shown = PictureSeen(window);
    const double seenAfter = SecondsSince(press);
    if (i > 0) {
      if (shown && bannerAfter) {
        seen.push_back(seenAfter);
        banner.push_back(*bannerAfter);
      } else {
        ++flipping.missed;
      }
    }
    QTest::qWait(std::max(0, pauseMs(random) - static_cast<int>(1000 * SecondsSince(press))));
  }
  window.Form().Panel1DblClick(nullptr);
  window.Choose("", "");
  flipping.onScreen = Summarise(seen);
  flipping.banner = Summarise(banner);
  return flipping;
}

bool MeasureFlipping(PlaybackWindow& window, int switches) {
  bool met = true;
  for (const auto& [key, description] :
       {std::pair{Qt::Key_Down, "flipping: Down every 1.0-1.6 s"},
        std::pair{Qt::Key_Backspace, "flipping: BackSpace back and forth"}}) {
    const Flipping flipping = Flip(window, key, switches);
    const bool keyMet = flipping.missed == 0 && flipping.onScreen.median <= kFlipMedianTarget &&
                        flipping.onScreen.p90 <= kFlipP90Target &&
                        flipping.banner.p90 <= kBannerTarget;
    std::printf(
        "%-34s on screen: median %.3f s p90 %.3f s   banner: median %.3f s p90 %.3f s%s   "
        "target: on screen median <= %.2f s, p90 <= %.1f s, banner <= %.2f s: %s\n",
        description, flipping.onScreen.median, flipping.onScreen.p90, flipping.banner.median,
        flipping.banner.p90, flipping.missed > 0 ? "  (some never)" : "", kFlipMedianTarget,
        kFlipP90Target, kBannerTarget, keyMet ? "met" : "NOT met");
    std::fflush(stdout);
    met &= keyMet;
  }
  return met;
}

// 100 presses of Down, one every 20 to 60 ms, given while channels open (from a timer, which
// runs inside their waits): the channel that plays at the end is the one they lead to.
bool MeasureQuickPresses(PlaybackWindow& window) {
  constexpr int kPresses = 100;
  const streaming::ProviderServer server(testmedia::BroadcastClips(kFlipChannels), Allowance::Many);
  if (!WatchFullScreen(window, server)) return false;
  const int before = server.Connections();
  std::mt19937 random(9);
  std::uniform_int_distribution<int> gapMs(20, 60);
  int pressed = 0;
  QTimer presses;
  presses.setSingleShot(true);
  QObject::connect(&presses, &QTimer::timeout, [&] {
    QTest::keyClick(window.Form().windowHandle(), Qt::Key_Down);
    if (++pressed < kPresses) presses.start(gapMs(random));
  });
  const auto start = Clock::now();
  presses.start(0);
  WaitFor([&] { return pressed == kPresses; }, 60'000);
  const double pressing = SecondsSince(start);
  const int expected = kPresses % kFlipChannels + 1;
  const QString name = QString("Канал %1").arg(expected);
  const bool arrived = WaitFor(
      [&] { return CurrentChannelName == name && NewPictureShows(window); }, kPictureTimeoutMs);
  const double settled = SecondsSince(start);
  std::printf(
      "%-34s %d presses in %.1f s: %s %s, its picture %.2f s after the first; %d connections "
      "made   target: the right channel: %s\n",
      "quick presses of Down", kPresses, pressing, arrived ? "ended on" : "did NOT end on",
      qPrintable(name), settled, server.Connections() - before, arrived ? "met" : "NOT met");
  std::fflush(stdout);
  window.Form().Panel1DblClick(nullptr);
  window.Choose("", "");
  return arrived;
}

struct KindMaker {
  const char* key;
  std::function<Kind()> make;
};

std::vector<KindMaker> Kinds() {
  using streaming::HlsServer;
  using streaming::MmsServer;
  using streaming::TsBroadcaster;
  using testmedia::BroadcastClip;
  using testmedia::BroadcastLikeClip;
  using testmedia::StillPictureClip;
  return {
      {"cbr",
       [] {
         return ClipKind<TsBroadcaster>("cbr", "HTTP 2.4 Mbit/s constant", BroadcastClip(0),
                                        BroadcastClip(1));
       }},
      {"cbr-nob",
       [] {
         return ClipKind<TsBroadcaster>("cbr-nob", "HTTP 2.4 Mbit/s, no B-frames",
                                        BroadcastClip(0, false), BroadcastClip(1, false));
       }},
      {"hevc",
       [] {
         return ClipKind<TsBroadcaster>("hevc", "HTTP 2.4 Mbit/s HEVC",
                                        testmedia::BroadcastHevcClip(0),
                                        testmedia::BroadcastHevcClip(1));
       }},
      {"still",
       [] {
         return ClipKind<TsBroadcaster>("still", "HTTP 0.15 Mbit/s near-still", StillPictureClip(0),
                                        StillPictureClip(1));
       }},
      {"broadcast",
       [] {
         return ClipKind<TsBroadcaster>("broadcast", "HTTP 3 Mbit/s broadcast-like",
                                        BroadcastLikeClip(0), BroadcastLikeClip(1));
       }},
      {"hls",
       [] {
         return JoinedKind("hls", "HLS live, 1 s and 2 s segments",
                           std::make_shared<HlsServer>(1, 0), std::make_shared<HlsServer>(2, 1));
       }},
      {"mms",
       [] {
         return ClipKind<MmsServer>("mms", "mms:// live-paced ASF", testmedia::AsfClip(),
                                    testmedia::AsfClip());
       }},
      {"udp",
       [] {
         return UdpKind("udp", "UDP 3 Mbit/s broadcast-like", BroadcastLikeClip(0),
                        BroadcastLikeClip(1));
       }},
      {"sound",
       [] {
         return ClipKind<TsBroadcaster>("sound", "HTTP sound only (until it plays)",
                                        testmedia::AudioOnlyClip(), testmedia::AudioOnlyClip(),
                                        true);
       }},
  };
}

bool Wanted(const char* key, const std::vector<std::string>& chosen) {
  return chosen.empty() || std::find(chosen.begin(), chosen.end(), key) != chosen.end();
}

}  // namespace

int main(int argc, char** argv) try {
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  int switches = kDefaultSwitches;
  bool efirOnly = false;
  bool whileGuideReads = false;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--efir-only") == 0)
      efirOnly = true;
    else if (std::strcmp(argv[i], "--while-guide-reads") == 0)
      whileGuideReads = true;
    else if (std::strncmp(argv[i], "--switches=", 11) == 0)
      switches = std::max(1, std::atoi(argv[i] + 11));
    else
      chosen.emplace_back(argv[i]);
  }
  // The engine plays sound as on a desktop, into a sound server's sink that takes it in time.
  const SoundServer sound;
  qputenv("PULSE_SERVER", sound.Address());
  bool met = true;
  std::optional<largeguide::ReadingMeanwhile> guide;
  if (whileGuideReads) guide.emplace();
  {
    PlaybackWindow window;
    for (const KindMaker& maker : Kinds()) {
      if (!Wanted(maker.key, chosen)) continue;
      const Kind kind = maker.make();
      met &= Measure(window, kind, switches, efirOnly);
    }
    if (Wanted("neighbours", chosen)) met &= MeasureNeighbours(window, switches);
    if (Wanted("hls-neighbours", chosen)) met &= MeasureHlsNeighbours(window, switches);
    if (Wanted("cut-off", chosen)) MeasureCutOffStops(window, switches);
    if (Wanted("ready-cost", chosen)) MeasureTsReadyCost();
    if (Wanted("hls-ready-cost", chosen)) MeasureHlsReadyCost();
    if (Wanted("flipping", chosen)) met &= MeasureFlipping(window, switches);
    if (Wanted("presses", chosen)) met &= MeasureQuickPresses(window);
    if (Wanted("file", chosen)) MeasureLocalFiles(window, switches);
    if (Wanted("failures", chosen)) {
      const streaming::ClosedPort closed;
      MeasureFailure(window, "closed port", closed.Url());
      const streaming::StalledServer stalled;
      MeasureFailure(window, "stalled server", stalled.Url());
      MeasureFailure(window, "unresolvable name", streaming::UnresolvableUrl());
    }
  }
  if (guide) std::printf("guide read %d times meanwhile\n", guide->ReadsFinished());
  std::printf("zap targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "zap: %s\n", error.what());
  return 1;
}
