// The programme guide: reading a provider's large guide into the index, off the GUI thread, in
// time and memory; asking the index for now and next; the guide over the picture opening and
// filtering a long list; the start from the kept index. The guides are made here, not kept.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>
#include <fstream>
#include <string>

#include "app/GuideOverlay.h"
#include "channels/GuideSettings.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/list/ValueListEditor.h"
#include "platform/guide/GuideIndexBuilder.h"
#include "platform/guide/GuideNames.h"
#include "platform/guide/GuideTransport.h"
#include "support/LargeGuide.h"

namespace {

using largeguide::ChannelName;
using largeguide::kNow;
using largeguide::WriteGuide;

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

// The peak of the resident memory from now on, less what is resident now, in megabytes.
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = StatusKilobytes("VmRSS:");
  }
  static double PeakMegabytes() { return static_cast<double>(StatusKilobytes("VmHWM:")) / 1024; }
  double ExtraMegabytes() const {
    return static_cast<double>(StatusKilobytes("VmHWM:") - start_) / 1024;
  }

 private:
  long start_;
};

// Reads the guide at `path` into an index for a list of the first `listChannels` channels.
void ReadIntoIndex(benchmark::State& state, int channels, int listChannels, int description) {
  const QTemporaryDir folder;
  const QString guide = folder.filePath("guide.xml");
  const qint64 bytes = WriteGuide(guide, channels, description);
  GuideWanted wanted;
  for (int channel = 0; channel < listChannels; ++channel)
    wanted.names.insert(FoldedGuideName(ChannelName(channel)));
  double peak = 0;
  double whole = 0;
  for (auto _ : state) {
    const PeakMemory memory;
    GuideIndexBuilder builder(folder.filePath("guide.index"), wanted, kNow);
    const std::atomic<bool> cancel{false};
    if (!ReadXmltvFile(guide.toStdString(), builder, cancel).read || !builder.Finish())
      state.SkipWithError("the guide was not read");
    peak = std::max(peak, memory.ExtraMegabytes());
    whole = std::max(whole, PeakMemory::PeakMegabytes());
  }
  state.counters["guide_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_extra_MB"] = peak;
  state.counters["process_peak_MB"] = whole;
  state.counters["index_MB"] =
      static_cast<double>(QFile(folder.filePath("guide.index")).size()) / (1 << 20);
}

// 2,000 channels, all in the list: about 150 MB.
void BM_GuideIntoIndex150MB(benchmark::State& state) { ReadIntoIndex(state, 2000, 2000, 30); }
BENCHMARK(BM_GuideIntoIndex150MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// 16,000 channels, 500 of them in the list: about 1 GB.
void BM_GuideIntoIndex1GB(benchmark::State& state) { ReadIntoIndex(state, 16'000, 500, 18); }
BENCHMARK(BM_GuideIntoIndex1GB)->Unit(benchmark::kMillisecond)->Iterations(1);

// No network here: the guide is a local file.
class NoTransport : public GuideTransport {
 public:
  bool Fetch(const std::string&, const std::string&, const std::atomic<bool>&) override {
    return false;
  }
  std::string Head(const std::string&, std::size_t, const std::atomic<bool>&) override {
    return {};
  }
};

// A list of `rows` channels, the first 2,000 of them in a guide read into the kept index.
class GuidedList {
 public:
  explicit GuidedList(int rows) {
    const QString guide = folder_.filePath("guide.xml");
    WriteGuide(guide, 2000, 60);
    list_.ReserveRows(rows);
    for (int row = 0; row < rows; ++row)
      list_.InsertRow(ChannelName(row), QStringLiteral("http://tv.example/%1.ts").arg(row), true);
    GuideAddresses = {guide};
    Start();
    while (Guide->Working()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  ~GuidedList() {
    Guide.reset();
    GuideAddresses.clear();
  }

  void Start() {
    Guide =
        std::make_unique<ProgrammeGuide>(list_, folder_.path(), std::make_unique<NoTransport>());
  }
  TValueListEditor& List() { return list_; }

 private:
  QTemporaryDir folder_;
  TValueListEditor list_{nullptr};
};

void BM_NowAndNext(benchmark::State& state) {
  GuidedList guided(2000);
  int row = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Guide->At(row, kNow));
    row = row % 1999 + 1;
  }
}
BENCHMARK(BM_NowAndNext)->Unit(benchmark::kMicrosecond);

// After a restart: the guide made again from the kept index, and its first answer.
void BM_GuideRestart(benchmark::State& state) {
  GuidedList guided(2000);
  for (auto _ : state) {
    Guide.reset();
    guided.Start();
    if (!Guide->At(1000, kNow).now) state.SkipWithError("no programme after the restart");
  }
}
BENCHMARK(BM_GuideRestart)->Unit(benchmark::kMillisecond);

void Press(GuideOverlay& overlay, int key, const QString& text = {}) {
  const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  overlay.Key(event);
}

// Opening the guide over the picture on a list of 200,000 channels, painted once.
void BM_GuideOverlayOpens(benchmark::State& state) {
  GuidedList guided(200'000);
  QWidget window;
  window.resize(1280, 720);
  GuideOverlay overlay(window, guided.List());
  QImage picture(1280, 720, QImage::Format_RGB32);
  for (auto _ : state) {
    overlay.Open(1000);
    overlay.render(&picture);
    overlay.Close();
  }
}
BENCHMARK(BM_GuideOverlayOpens)->Unit(benchmark::kMillisecond);

// A typed letter filtering the 200,000 channels, and the guide painted with what is left.
void BM_GuideFilterLetter(benchmark::State& state) {
  GuidedList guided(200'000);
  QWidget window;
  window.resize(1280, 720);
  GuideOverlay overlay(window, guided.List());
  QImage picture(1280, 720, QImage::Format_RGB32);
  overlay.Open(1000);
  for (auto _ : state) {
    Press(overlay, Qt::Key_5, QStringLiteral("5"));
    overlay.render(&picture);
    state.PauseTiming();
    Press(overlay, Qt::Key_Backspace);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuideFilterLetter)->Unit(benchmark::kMillisecond);

}  // namespace
