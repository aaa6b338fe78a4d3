// Decoding on a small machine: efir's player and the stock player (the mpv command-line
// player), one after the other in the same run, each pinned to the same two cores, play a busy
// full HD channel (1080p50 H.264 High at 15 Mbit/s, one slice per picture) and 4K50 HEVC in
// the program's window at its design size. Figures: the pictures dropped (by the decoder or
// the video output) and shown late over kMeasureMs, and the player's processor time. Targets:
// full HD with no dropped or late picture; 4K drops no more than the stock player's.
//
// decode_bench [--cores=A,B]: the two cores to pin the players to, 0,1 by default. The display
// server is not pinned. Needs the mpv package; runs under a display (scripts/run-benchmarks.sh
// starts one).

#include <sched.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "support/CpuTime.h"
#include "support/EventLoopWaits.h"
#include "support/StockPlayer.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

// Playing settles (threads started, the first key frame's pictures out) before it is measured.
constexpr int kWarmUpMs = 1500;
constexpr int kMeasureMs = 8000;

struct Figures {
  bool played = false;
  double dropped = 0;   // by the decoder, which could not keep up
  double notShown = 0;  // by the video output, which got them too late to show
  double late = 0;
  double cpu = 0;  // % of one core
};

double Dropped(const Figures& figures) { return figures.dropped + figures.notShown; }

// Measures the player `pid` whose numbers `number` reads, once it plays.
Figures Measure(qint64 pid, const std::function<double(const char*)>& number) {
  if (!Await([&] { return number("time-pos") > 0.1; }, 15'000)) return {};
  RunEventLoop(kWarmUpMs);
  const double droppedBefore = number("decoder-frame-drop-count");
  const double notShownBefore = number("frame-drop-count");
  const double lateBefore = number("vo-delayed-frame-count");
  const double cpuBefore = CpuSeconds(pid);
  RunEventLoop(kMeasureMs);
  return {true, number("decoder-frame-drop-count") - droppedBefore,
          number("frame-drop-count") - notShownBefore,
          number("vo-delayed-frame-count") - lateBefore,
          100.0 * (CpuSeconds(pid) - cpuBefore) * 1000.0 / kMeasureMs};
}

Figures Efir(const QString& clip, QSize& videoSize) {
  PlaybackWindow window;
  window.Choose("Канал", clip);
  videoSize = window.Form().Panel1->size();
  return Measure(getpid(), [](const char* property) {
    return EngineNumber(GraphBuilder.Get(), property).value_or(0);
  });
}

Figures Stock(const QString& clip, const QSize& videoSize) {
  StockPlayer player(
      {"--ao=null", "--no-border", "--keepaspect-window=no",
       QString("--geometry=%1x%2+0+0").arg(videoSize.width()).arg(videoSize.height()), clip});
  return Measure(player.Pid(), [&](const char* property) { return player.Number(property); });
}

void Print(const char* who, const Figures& figures) {
  if (!figures.played) {
    std::printf("  %-20s did not play\n", who);
    return;
  }
  std::printf(
      "  %-20s dropped by the decoder %4.0f, by the output %4.0f, late %4.0f, CPU %6.1f %%\n", who,
      figures.dropped, figures.notShown, figures.late, figures.cpu);
  std::fflush(stdout);
}

// Pins this process, and so every thread and child it starts later, to `cores` ("A,B").
void PinTo(const std::string& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const QByteArray& core : QByteArray::fromStdString(cores).split(','))
    CPU_SET(core.toInt(), &set);
  if (sched_setaffinity(0, sizeof(set), &set) != 0)
    throw std::runtime_error("cannot pin to cores " + cores);
}

}  // namespace

int main(int argc, char** argv) try {
  std::string cores = "0,1";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cores=", 8) == 0) cores = argv[i] + 8;
  }
  PinTo(cores);
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const struct {
    const char* name;
    QString clip;
    bool noDrops;
  } clips[] = {{"1080p50 H.264 High 15 Mbit/s", testmedia::BusyHighDefinitionClip(), true},
               {"2160p50 HEVC", testmedia::UltraHighDefinitionHevcClip(), false}};
  bool met = true;
  for (const auto& clip : clips) {
    QSize videoSize;
    const Figures efir = Efir(clip.clip, videoSize);
    const Figures stock = Stock(clip.clip, videoSize);
    std::printf("%s on cores %s, video %dx%d:\n", clip.name, cores.c_str(), videoSize.width(),
                videoSize.height());
    Print("efir", efir);
    Print("stock player (mpv)", stock);
    const bool clipMet =
        efir.played && stock.played &&
        (clip.noDrops ? Dropped(efir) == 0 && efir.late == 0 : Dropped(efir) <= Dropped(stock));
    std::printf("  target: %s: %s\n",
                clip.noDrops ? "no dropped or late picture" : "drops <= stock",
                clipMet ? "met" : "NOT met");
    met &= clipMet;
  }
  std::printf("decode targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "decode: %s\n", error.what());
  return 1;
}
