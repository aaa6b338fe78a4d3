// Pausing, going back and recording a live channel that efir fetches itself, as the keys of
// full screen do it, on loopback servers. Figures: how long pause (until the engine stands),
// play on, a 10 s step back and the way back to live take (until the picture moves on from
// where it was sent),
// and the connections made meanwhile; the processor's share that keeping (in memory, and on
// into the ring file) and recording a 1080p50 channel (15 Mbit/s) cost, as a share of one core; the
// pictures dropped while such a channel is recorded; and how far a recording's duration is off what
// it should hold. Targets: pause and play on <= 0.1 s, a step <= 0.3 s, back to live <= 0.3 s, no
// new connection; keeping and recording <= 3 % of a core each, no picture dropped because of the
// recording; the duration within 1 s.
//
// timeshift_bench [--rounds=N]: N rounds of each step (5 by default). Runs under a display
// (scripts/run-benchmarks.sh starts one).

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/media/engine/FedStreamCache.h"
#include "platform/timeshift/KeptStream.h"
#include "platform/timeshift/StreamRecorder.h"
#include "playback/GraphTimeShift.h"
#include "support/TestFiles.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/TestMedia.h"

namespace {

constexpr double kPauseTarget = 0.1;
constexpr double kStepTarget = 0.3;
constexpr double kLiveTarget = 0.3;
constexpr double kCoreShareTarget = 0.03;
constexpr double kDurationTarget = 1.0;
constexpr int kWaitMs = 5000;
constexpr qsizetype kNetworkPiece = qsizetype{64} * 1024;

double Position() { return PlaybackWindow::Position(); }

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Seconds until `done` holds, running the event loop; negative when it never does.
double SecondsUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  if (!WaitFor(done, kWaitMs)) return -1;
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Seconds until playback lands where `landed` says and then moves on from there: the engine
// tells the position a seek goes to at once, before the picture there is shown.
double SecondsUntilMovingOn(const std::function<bool(double)>& landed) {
  double landing = -1;
  return SecondsUntil([&] {
    const double now = Position();
    if (landing < 0 && landed(now)) landing = now;
    return landing >= 0 && now > landing;
  });
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double VideoDuration(const QString& path) {
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=duration", "-of", "json", path});
  if (!ffprobe.waitForFinished(20'000) || ffprobe.exitCode() != 0) return -1;
  const QJsonArray streams =
      QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray();
  return streams.isEmpty() ? -1 : streams[0].toObject()["duration"].toString().toDouble();
}

struct Steps {
  std::vector<double> pause, play, step, live;
  int newConnections = 0;
  double durationError = -1;
};

// A 10 s step back, and then, after `playing` ms there (at once for none), back to live, each
// timed until playback moves on where it landed.
void StepBackAndToLive(ITimeShift& timeShift, Steps& steps, int playing) {
  const double before = Position();
  timeShift.Step(-10);
  steps.step.push_back(
      SecondsUntilMovingOn([&](double now) { return now > 0 && now < before - 8; }));
  if (playing > 0) {
    const double behind = Position();
    WaitFor([&] { return Position() > behind + playing / 1000.0; }, playing + 2000);
  }
  const double back = Position();
  timeShift.PlayLive();
  steps.live.push_back(SecondsUntilMovingOn([&](double now) { return now > back + 8; }));
}

// A provider's one channel of `clip`, chosen in the window and played for `seconds`, with its
// time shift and the connections made to it since.
class PlayingChannel {
 public:
  PlayingChannel(const QString& clip, int seconds)
      : provider_({clip}, streaming::ProviderServer::Allowance::Many) {
    window_.Choose("Канал", provider_.Url(0));
    if (!PlaybackWindow::Advances(seconds, 30'000))
      throw std::runtime_error("the channel did not play");
    connections_ = provider_.Connections();
    timeShift_ = PlayingTimeShift();
  }

  ITimeShift& TimeShift() const { return *timeShift_.Get(); }
  int NewConnections() const { return provider_.Connections() - connections_; }

 private:
  const streaming::ProviderServer provider_;
  PlaybackWindow window_;
  int connections_ = 0;
  ComPtr<ITimeShift> timeShift_;
};

// Records the playing channel for `seconds` from live and tells how far the file's duration is
// off what it should hold: from the picture shown at the start to the newest data at the end.
double RecordingDurationError(ITimeShift& timeShift, const QString& videos, int seconds = 8) {
  const double distance =
      EngineNumber(GraphBuilder.Get(), "demuxer-cache-time").value_or(0) - Position();
  const QString path = videos + "/live.ts";
  QElapsedTimer timer;
  timer.start();
  timeShift.StartRecording(reinterpret_cast<LPCWSTR>(path.utf16()));
  WaitFor([&] { return timer.elapsed() > qint64{seconds} * 1000; }, seconds * 2000);
  timeShift.StopRecording();
  const double expected = static_cast<double>(timer.elapsed()) / 1000 + distance;
  return std::abs(VideoDuration(path) - expected);
}

Steps TimeSteps(int rounds, const QString& videos) {
  const PlayingChannel channel(testmedia::BroadcastLikeClip(0, 120), 15);
  ITimeShift* timeShift = &channel.TimeShift();
  Steps steps;
  for (int round = 0; round < rounds; ++round) {
    timeShift->Pause();
    QElapsedTimer paused;
    paused.start();
    const double stood = Position();
    steps.pause.push_back(
        SecondsUntil([] { return EngineNumber(GraphBuilder.Get(), "pause").value_or(0) == 1; }));
    WaitFor([&] { return paused.elapsed() > 1000; }, 2000);
    timeShift->Play();
    steps.play.push_back(SecondsUntil([stood] { return Position() > stood; }));

    StepBackAndToLive(*timeShift, steps, 500);
    PlaybackWindow::Advances(2, 3000);
  }
  steps.newConnections = channel.NewConnections();
  steps.durationError = RecordingDurationError(*timeShift, videos);
  return steps;
}

LONG BehindLive(ITimeShift& timeShift) {
  LONG behind = 0;
  timeShift.get_BehindLive(&behind);
  return behind;
}

Steps KeptSteps(int rounds) {
  constexpr qint64 kSmall = qint64{1024} * 1024;
  SetFedStreamCache({.backBytes = kSmall, .aheadBytes = kSmall, .feedBytes = kSmall});
  const PlayingChannel channel(testmedia::BroadcastLikeClip(0, 240), 15);
  ITimeShift* timeShift = &channel.TimeShift();
  Steps steps;
  for (int round = 0; round < rounds; ++round) {
    StepBackAndToLive(*timeShift, steps, 500);
    PlaybackWindow::Advances(2, 3000);

    timeShift->Pause();
    WaitFor([] { return EngineNumber(GraphBuilder.Get(), "pause").value_or(0) == 1; }, 2000);
    const double stood = Position();
    // Past what the engine's cache and the feed hold for it at 3 Mbit/s.
    WaitFor([&] { return BehindLive(*timeShift) > 12'000; }, 20'000);
    const double standing = Position();
    timeShift->Play();
    steps.play.push_back(SecondsUntil([standing] { return Position() > standing; }));
    timeShift->PlayLive();
    WaitFor([&] { return BehindLive(*timeShift) == 0 && Position() > stood + 20; }, 5000);
    PlaybackWindow::Advances(2, 4000);
  }
  steps.newConnections = channel.NewConnections();
  SetFedStreamCache({});
  return steps;
}

// 10 s steps back on the 1080p50 channel and, after a second there, the way back to live, with
// the engine's cache behind the position `backBytes` large: within the cache they are seeks,
// past it they open the engine on what is kept. Within the clip's 20 s, before it plays out
// again from its start.
Steps HighDefinitionSteps(qint64 backBytes, int rounds) {
  FedStreamCache cache;
  cache.backBytes = backBytes;
  SetFedStreamCache(cache);
  const PlayingChannel channel(testmedia::BusyHighDefinitionClip(), 11);
  Steps steps;
  for (int round = 0; round < rounds; ++round) {
    StepBackAndToLive(channel.TimeShift(), steps, 1000);
    PlaybackWindow::Advances(1, 3000);
  }
  SetFedStreamCache({});
  return steps;
}

// The share of one core that keeping a 1080p50 channel's bytes takes, as they come in pieces;
// with a folder, past a small memory into the ring file there, the writer kept up with as a
// stream's pace lets it.
double KeepingShare(const QByteArray& clip, double clipSeconds, const QString& folder = {}) {
  KeptBounds bounds;
  bounds.folder = folder;
  if (!folder.isEmpty()) bounds.memoryBytes = clip.size() / 4;
  KeptStream kept(bounds);
  const double start = ProcessCpuSeconds();
  for (qsizetype at = 0; at < clip.size(); at += kNetworkPiece) {
    kept.Append(clip.mid(at, kNetworkPiece));
    while (kept.InMemory() > bounds.memoryBytes && kept.OnDisk() == KeptStream::Disk::Keeping)
      QThread::msleep(1);
  }
  if (!folder.isEmpty() && kept.OnDisk() != KeptStream::Disk::Keeping)
    throw std::runtime_error("the ring file could not be written");
  return (ProcessCpuSeconds() - start) / clipSeconds;
}

// The share of one core that recording it takes, the whole clip kept before.
double RecordingShare(const QByteArray& clip, double clipSeconds, const QString& path) {
  const auto kept = std::make_shared<KeptStream>();
  for (qsizetype at = 0; at < clip.size(); at += kNetworkPiece)
    kept->Append(clip.mid(at, kNetworkPiece));
  const double start = ProcessCpuSeconds();
  StreamRecorder recorder(kept, path, 0);
  while (QFile(path).size() < clip.size() - clip.size() % 188 - qsizetype{4} * 188 &&
         recorder.Now() == StreamRecorder::State::On)
    QThread::msleep(5);
  recorder.Stop();
  return (ProcessCpuSeconds() - start) / clipSeconds;
}

struct Recorded {
  double dropsWithout = -1;
  double dropsWith = -1;
};

// Plays the 1080p50 channel for `seconds` without and then with a recording, counting the
// pictures dropped.
Recorded RecordHighDefinition(const QString& videos, int seconds) {
  const streaming::ProviderServer provider({testmedia::HighDefinitionClip()},
                                           streaming::ProviderServer::Allowance::Many);
  PlaybackWindow window;
  window.Choose("HD", provider.Url(0));
  if (!PlaybackWindow::Advances(4, 30'000)) throw std::runtime_error("the HD channel did not play");
  const auto drops = [] {
    return EngineNumber(GraphBuilder.Get(), "frame-drop-count").value_or(0);
  };
  Recorded recorded;
  double before = drops();
  PlaybackWindow::Advances(seconds, seconds * 2000);
  recorded.dropsWithout = drops() - before;

  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  const QString path = videos + "/hd.ts";
  before = drops();
  timeShift->StartRecording(reinterpret_cast<LPCWSTR>(path.utf16()));
  PlaybackWindow::Advances(seconds, seconds * 2000);
  timeShift->StopRecording();
  recorded.dropsWith = drops() - before;
  return recorded;
}

bool Report(const char* what, double figure, double target, const char* unit) {
  const bool met = figure >= 0 && figure <= target;
  std::printf("  %-44s %8.3f %s (target <= %.3f): %s\n", what, figure, unit, target,
              met ? "met" : "NOT met");
  return met;
}

}  // namespace

int main(int argc, char** argv) try {
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
  }
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir folder;

  const Steps steps = TimeSteps(rounds, folder.path());
  std::printf("time shift on a 3 Mbit/s channel efir fetches itself, %d rounds:\n", rounds);
  bool met = true;
  met &= Report("pause, median", Median(steps.pause), kPauseTarget, "s");
  met &= Report("pause, longest", Largest(steps.pause), kPauseTarget, "s");
  met &= Report("play on, median", Median(steps.play), kPauseTarget, "s");
  met &= Report("play on, longest", Largest(steps.play), kPauseTarget, "s");
  met &= Report("10 s back, median", Median(steps.step), kStepTarget, "s");
  met &= Report("10 s back, longest", Largest(steps.step), kStepTarget, "s");
  met &= Report("back to live, median", Median(steps.live), kLiveTarget, "s");
  met &= Report("back to live, longest", Largest(steps.live), kLiveTarget, "s");
  met &= Report("new connections", steps.newConnections, 0, "");
  met &= Report("8 s recording's duration off", steps.durationError, kDurationTarget, "s");

  const Steps kept = KeptSteps(rounds);
  std::printf("past the engine's cache (1 MB each way), from what is kept, %d rounds:\n", rounds);
  met &= Report("10 s back, median", Median(kept.step), kStepTarget, "s");
  met &= Report("10 s back, longest", Largest(kept.step), kStepTarget, "s");
  met &= Report("back to live, median", Median(kept.live), kLiveTarget, "s");
  met &= Report("back to live, longest", Largest(kept.live), kLiveTarget, "s");
  met &= Report("play on after a long pause, median", Median(kept.play), kPauseTarget, "s");
  met &= Report("play on after a long pause, longest", Largest(kept.play), kPauseTarget, "s");
  met &= Report("new connections", kept.newConnections, 0, "");

  const QByteArray busy = ReadWholeFile(testmedia::BusyHighDefinitionClip());
  constexpr double kBusySeconds = 20;
  std::printf("1080p50 H.264 at 15 Mbit/s:\n");
  met &= Report("keeping, share of a core", KeepingShare(busy, kBusySeconds), kCoreShareTarget, "");
  met &= Report("keeping with the ring file, share of a core",
                KeepingShare(busy, kBusySeconds, folder.filePath("cache")), kCoreShareTarget, "");
  met &=
      Report("recording, share of a core",
             RecordingShare(busy, kBusySeconds, folder.filePath("busy.ts")), kCoreShareTarget, "");
  constexpr int kHighDefinitionRounds = 3;
  for (const qint64 back : {qint64{128} << 20, qint64{16} << 20}) {
    const Steps high = HighDefinitionSteps(back, kHighDefinitionRounds);
    const QByteArray what = QByteArray::number(back >> 20) + " MB engine cache behind";
    met &= Report(("10 s back, " + what + ", median").constData(), Median(high.step), kStepTarget,
                  "s");
    met &= Report(("back to live, " + what + ", median").constData(), Median(high.live),
                  kLiveTarget, "s");
  }
  const Recorded recorded = RecordHighDefinition(folder.path(), 8);
  std::printf("  pictures dropped in 8 s of 1080p50 without a recording: %.0f\n",
              recorded.dropsWithout);
  met &= Report("pictures dropped more while recording",
                std::max(0.0, recorded.dropsWith - recorded.dropsWithout), 0, "");
  std::printf("time shift targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "timeshift: %s\n", error.what());
  return 1;
}
