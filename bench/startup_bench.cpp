// The time from starting the program to its window's first paint. Target: under 0.5 s, even
// with 100,000 channels.
//
// Measured from outside the window system's reach: each iteration starts this program again as
// a child that runs the program itself (RunEfir, as main does) with config.ini in a folder of its
// own, and reports the monotonic clock at the first paint event of Form1. The time
// counted runs from just before the child process is started, so it includes loading the
// executable and its libraries. The platform is the X display when there is one (as
// scripts/run-benchmarks.sh provides), otherwise Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/RunEfir.h"
#include "app/TForm1.h"
#include "channels/ChannelFileLocation.h"
#include "support/ChannelFileText.h"

namespace {

constexpr char kChildFlag[] = "--startup-child";

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Reports the first paint of Form1 and ends the child there, before the close would save the
// list over the benchmark's config.ini.
class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == Form1) {
      std::printf("%lld\n", MonotonicNanoseconds());
      std::fflush(stdout);
      std::_Exit(0);
    }
    return QObject::eventFilter(watched, event);
  }
};

bool& IsStartupChild() {
  static bool child = false;
  return child;
}

// Watches the whole application from its construction, so that the child needs no start-up
// steps of its own.
void WatchForFirstPaint() {
  if (IsStartupChild()) qApp->installEventFilter(new FirstPaint(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(WatchForFirstPaint)

void Startup(benchmark::State& state, const QByteArray& config) {
  const QTemporaryDir folder;
  if (!config.isEmpty()) {
    QFile file(folder.filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) std::abort();
  }
  for (auto _ : state) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(kChildFlag), folder.path()});
    const long long started = MonotonicNanoseconds();
    child.start();
    if (!child.waitForFinished(30'000) || child.exitCode() != 0) {
      state.SkipWithError("the start-up did not finish");
      break;
    }
    const long long painted = child.readAllStandardOutput().trimmed().toLongLong();
    state.SetIterationTime(static_cast<double>(painted - started) / 1e9);
  }
}

void BM_StartupWithoutFile(benchmark::State& state) { Startup(state, {}); }
void BM_StartupWith100000Channels(benchmark::State& state) {
  Startup(state, ChannelFileText(100'000, SampleChannel));
}
void BM_StartupWithHugeCountAndStrayKey(benchmark::State& state) {
  Startup(state, "[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\nName999999999=x\n");
}

BENCHMARK(BM_StartupWithoutFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupWith100000Channels)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartupWithHugeCountAndStrayKey)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], kChildFlag) == 0) {
    IsStartupChild() = true;
    SetChannelFileFolderForTesting(QString::fromLocal8Bit(argv[2]));
    return RunEfir(1, argv);
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
