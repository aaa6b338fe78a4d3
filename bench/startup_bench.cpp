// The time from starting the program to its window's first paint. Target: under 0.5 s, even
// with 100,000 channels.
//
// Measured from outside the window system's reach: each iteration starts this program again as
// a child that runs the program's start-up (the same steps as app/main.cpp) with config.ini in a
// folder of its own, and reports the monotonic clock at the first paint event of Form1. The time
// counted runs from just before the child process is started, so it includes loading the
// executable and its libraries. The platform is the X display when there is one (as
// scripts/run-benchmarks.sh provides), otherwise Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/TForm1.h"
#include "channels/ChannelFileLocation.h"
#include "platform/media/ComLibrary.h"
#include "playback/PlaybackGraph.h"

namespace {

constexpr char kChildFlag[] = "--startup-child";

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Reports the first paint of the window it watches and ends the message loop.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      std::printf("%lld\n", MonotonicNanoseconds());
      std::fflush(stdout);
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

// The program's start-up, up to the first paint.
int RunStartup(int argc, char** argv, const QString& folder) {
  CoInitialize(nullptr);
  int result = 0;
  {
    const QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    SetChannelFileFolderForTesting(folder);
    auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    FirstPaint firstPaint;
    window->installEventFilter(&firstPaint);
    window->DoCreate();
    window->show();
    result = QApplication::exec();
    window.reset();
    Form1 = nullptr;
    ReleasePlaybackGraph();
  }
  CoUninitialize();
  return result;
}

QByteArray ChannelsFile(int channels) {
  QByteArray file = "[RowCount]\nCount=" + QByteArray::number(channels + 1) + "\n[Channel]\n";
  for (int i = 1; i <= channels; ++i) {
    const QByteArray number = QByteArray::number(i);
    file += "Name" + number + "=Канал номер " + number + "\nUrl" + number +
            "=mms://streams.example.com/live/" + number + "\n";
  }
  return file;
}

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
  Startup(state, ChannelsFile(100'000));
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
    const QString folder = QString::fromLocal8Bit(argv[2]);
    int childArgc = 1;
    return RunStartup(childArgc, argv, folder);
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
