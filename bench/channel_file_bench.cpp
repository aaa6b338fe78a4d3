// Loading and saving the channel list through the real window, and the memory a large list
// takes. Targets: 100,000 channels load in under 150 ms and save in at most 100 ms, and ten
// times the channels take at most twelve times as long.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/TForm1.h"
#include "channels/ChannelFile.h"
#include "channels/ChannelFileLocation.h"
#include "channels/list/ValueListEditor.h"
#include "support/ChannelFileText.h"

namespace {

// A folder holding config.ini with `channels` channels, where the window reads and writes it.
class ChannelFolder {
 public:
  explicit ChannelFolder(int channels) {
    const QByteArray file = ChannelFileText(channels, SampleChannel);
    QFile config(folder_.filePath(QStringLiteral("config.ini")));
    if (!config.open(QIODevice::WriteOnly) || config.write(file) != file.size()) std::abort();
    SetChannelFileFolderForTesting(folder_.path());
  }
  ~ChannelFolder() { SetChannelFileFolderForTesting(QString()); }
  ChannelFolder(const ChannelFolder&) = delete;
  ChannelFolder& operator=(const ChannelFolder&) = delete;

 private:
  QTemporaryDir folder_;
};

// A fresh main window, as start-up creates it.
std::unique_ptr<TForm1> NewWindow() {
  auto window = std::make_unique<TForm1>();
  Form1 = window.get();
  return window;
}

void CloseWindow(std::unique_ptr<TForm1>& window) {
  ChannelFile.reset();
  Form1 = nullptr;
  window.reset();
}

long long StatusKilobytes(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ')[0].toLongLong();
  }
  return -1;
}

void BM_LoadIniFiles(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const ChannelFolder folder(channels);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TForm1> window = NewWindow();
    state.ResumeTiming();
    window->LoadIniFiles();
    state.PauseTiming();
    if (window->ValueListEditor1->RowCount() != channels + 1) state.SkipWithError("lost channels");
    CloseWindow(window);
    state.ResumeTiming();
  }
}

void BM_SaveIniFiles(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const ChannelFolder folder(channels);
  std::unique_ptr<TForm1> window = NewWindow();
  window->LoadIniFiles();
  for (auto _ : state) window->SaveIniFiles();
  CloseWindow(window);
}

// The median of five runs, since other work on the machine moves single runs by a third.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
  benchmark->Unit(benchmark::kMillisecond);
  benchmark->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_LoadIniFiles)->Apply(Sizes);
BENCHMARK(BM_SaveIniFiles)->Apply(Sizes);

// Keeps the median times to show at the end how each tenfold of channels multiplies the time.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  GrowthReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The step to a million channels, ten times the targets' list, is shown for the record: there
  // every large block is memory fresh from the system (glibc maps each block above 32 MB anew),
  // which the smaller lists never wait for.
  void PrintGrowth() const {
    struct Step {
      const char* from;
      const char* to;
      const char* target;
    };
    for (const char* name : {"BM_LoadIniFiles", "BM_SaveIniFiles"}) {
      for (const auto& [from, to, target] :
           {Step{"1000", "10000", " (target: at most 12x)"},
            Step{"10000", "100000", " (target: at most 12x)"}, Step{"100000", "1000000", ""}}) {
        const auto small = times_.find(std::string(name) + "/" + from);
        const auto large = times_.find(std::string(name) + "/" + to);
        if (small == times_.end() || large == times_.end()) continue;
        std::printf("%s %s -> %s channels: %.1fx the time%s\n", name, from, to,
                    large->second / small->second, target);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

// In a process of its own, so that nothing else has raised the peak: the resident memory of the
// empty window, and the peak after the load and the save of `channels` channels.
void PrintPeakMemory(int argc, char** argv, int channels) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child != 0) {
    waitpid(child, nullptr, 0);
    return;
  }
  {
    const QApplication application(argc, argv);
    const ChannelFolder folder(channels);
    std::unique_ptr<TForm1> window = NewWindow();
    const long long emptyKilobytes = StatusKilobytes("VmRSS:");
    window->LoadIniFiles();
    window->SaveIniFiles();
    std::printf("Peak memory (VmHWM) with %d channels: %.1f MB (empty window: %.1f MB)\n", channels,
                static_cast<double>(StatusKilobytes("VmHWM:")) / 1024.0,
                static_cast<double>(emptyKilobytes) / 1024.0);
    CloseWindow(window);
  }
  std::fflush(stdout);
  _exit(0);
}

// Each iteration gets the memory the one before freed, at every size. Left to itself, glibc kept
// it at 1,000 and 100,000 channels but gave it back to the system at 10,000, whose iterations
// then paid ~1,000 page faults each that the others did not: a step of the allocator's
// thresholds, not of the code measured. (A real start loads once, into fresh memory, at any
// size: startup_bench measures that.)
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PrintPeakMemory(argc, argv, 100'000);
  KeepFreedMemory();
  const QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGrowth();
  benchmark::Shutdown();
  return 0;
}
