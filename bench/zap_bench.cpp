// Channel switching: the time from the list's double-click handler to the first picture of
// the new channel in the video area, over loopback live channels joined mid-stream, with
// efir's fast-start options and with the player engine's stock options. Also the time until
// a connection that cannot succeed is reported.

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/media/PlaybackProbe.h"
#include "support/DialogWatcher.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSwitches = 24;
constexpr int kPictureTimeoutMs = 15000;
constexpr double kMedianTarget = 0.8;
constexpr double kKeyFrameStartTarget = 0.3;

struct Figures {
  double median = 0;
  double p90 = 0;
  int missed = 0;  // switches where it never came
};

Figures Summarise(std::vector<double> seconds, int missed) {
  if (seconds.empty()) return {0, 0, missed};
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double share) {
    return seconds[std::min(seconds.size() - 1,
                            static_cast<size_t>(share * static_cast<double>(seconds.size())))];
  };
  return {at(0.5), at(0.9), missed};
}

double SecondsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double>(end - start).count();
}

// Two figures per switch: when the media layer reports its first picture, and when the test
// pattern can be seen in the video area (read back from the screen every few milliseconds),
// which also tells a real picture from a blank one.
struct Zapping {
  Figures reported;
  Figures onScreen;
};

// Switches back and forth between the two addresses; the first switch, which also starts the
// player engine, is not counted.
Zapping Zap(PlaybackWindow& window, const QString (&addresses)[2], bool fastStart) {
  SetFastStart(fastStart);
  std::optional<Clock::time_point> reportedAt;
  SetFirstPictureObserver([&](const QImage& /*painted*/) { reportedAt = Clock::now(); });
  std::vector<double> reported;
  std::vector<double> onScreen;
  int missedReports = 0;
  int missedPictures = 0;
  for (int i = 0; i <= kSwitches; ++i) {
    reportedAt.reset();
    const auto start = Clock::now();
    window.Choose(QString("Канал %1").arg(i % 2 + 1), addresses[i % 2]);
    const bool seen = WaitFor([&] { return picturecheck::ShowsTestPattern(window.VideoArea()); },
                              kPictureTimeoutMs);
    const double seenAfter = SecondsSince(start);
    WaitFor([&] { return reportedAt.has_value(); }, kPictureTimeoutMs);
    if (i > 0) {
      if (seen)
        onScreen.push_back(seenAfter);
      else
        ++missedPictures;
      if (reportedAt)
        reported.push_back(SecondsSince(start, *reportedAt));
      else
        ++missedReports;
    }
    // Watch a while, for a varying time, so that the next join falls anywhere between two
    // key frames.
    QTest::qWait(300 + (i * 137) % 500);
  }
  SetFirstPictureObserver(nullptr);
  return {Summarise(std::move(reported), missedReports),
          Summarise(std::move(onScreen), missedPictures)};
}

void Print(const char* what, const char* options, const Zapping& zapping) {
  const auto print = [](const char* label, const Figures& figures) {
    std::printf("  %s median %.3f s p90 %.3f s", label, figures.median, figures.p90);
    if (figures.missed > 0) std::printf(" (%d never)", figures.missed);
  };
  std::printf("%-36s %-5s", what, options);
  print("on screen:", zapping.onScreen);
  print("  reported:", zapping.reported);
  std::printf("\n");
  std::fflush(stdout);
}

template <class Server>
struct ChannelPair {
  Server first;
  Server second;
  QString addresses[2];
  ChannelPair(const QString& clip0, const QString& clip1)
      : first(clip0), second(clip1), addresses{first.Url(), second.Url()} {}
};

// Compares the two option sets on one pair of channels and says whether the targets hold,
// judged by what the user sees.
bool Measure(PlaybackWindow& window, const char* what, const QString (&addresses)[2],
             double target) {
  const Zapping fast = Zap(window, addresses, true);
  Print(what, "fast", fast);
  const Zapping stock = Zap(window, addresses, false);
  Print(what, "stock", stock);
  const Figures& seen = fast.onScreen;
  const double half = stock.onScreen.median / 2;
  const bool met = seen.missed == 0 && seen.median <= target && seen.median <= half;
  std::printf("%-36s target: median <= %.1f s and <= half of stock (%.3f s): %s\n", what, target,
              half, met ? "met" : "NOT met");
  return met;
}

// How long the handler takes to report a connection that cannot succeed.
void MeasureFailure(PlaybackWindow& window, const char* what, const QString& address) {
  SetFastStart(true);
  const DialogWatcher dialogs;
  QElapsedTimer timer;
  timer.start();
  window.Choose("Недоступный канал", address);
  std::printf("%-36s message after %.3f s%s\n", what, static_cast<double>(timer.elapsed()) / 1000.0,
              dialogs.Dialogs().size() == 1 ? "" : " (no message seen!)");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) try {
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  bool met = true;
  {
    PlaybackWindow window;
    {
      const ChannelPair<streaming::TsBroadcaster> channels(testmedia::BroadcastClip(0),
                                                           testmedia::BroadcastClip(1));
      met &=
          Measure(window, "live 2.5 Mbit/s, joined mid-stream", channels.addresses, kMedianTarget);
    }
    {
      const ChannelPair<streaming::TsBroadcaster> channels(testmedia::StillPictureClip(0),
                                                           testmedia::StillPictureClip(1));
      met &=
          Measure(window, "live 0.15 Mbit/s, joined mid-stream", channels.addresses, kMedianTarget);
    }
    {
      const ChannelPair<streaming::LiveTsServer> channels(testmedia::BroadcastClip(0),
                                                          testmedia::BroadcastClip(1));
      met &=
          Measure(window, "2.5 Mbit/s from a key frame", channels.addresses, kKeyFrameStartTarget);
    }
    const streaming::ClosedPort closed;
    MeasureFailure(window, "closed port", closed.Url());
    const streaming::StalledServer stalled;
    MeasureFailure(window, "stalled server", stalled.Url());
    MeasureFailure(window, "unresolvable name", streaming::UnresolvableUrl());
  }
  std::printf("zap targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "zap: %s\n", error.what());
  return 1;
}
