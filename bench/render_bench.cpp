// Playing a 1080p clip at 50 frames/s: the CPU time and memory of efir's player, and of the
// stock player (the mpv command-line player) showing the same clip at the same size, one after
// the other in the same run, with the frames each drops. Sizes: the window at its design size,
// the window maximised (as large as the screen's work area) and full screen (a top-level owner
// as large as the screen). efir is measured as it chooses to draw, and, for comparison, with
// OpenGL straight on the screen and with OpenGL through an image in memory, whatever OpenGL the
// display has. Target: efir, as it chooses, at most 1.1x the stock player's CPU at every size,
// and no frames dropped that the stock player does not drop.
//
// The benchmark starts a display of its own, 1920x1080 (Xvfb), so that full screen is the
// clip's own size and the display server's CPU time can be counted too: both players hand it
// every picture. Each of efir's measurements runs in a child process of its own, which plays and
// measures itself, so that its figures hold nothing of the others. Needs the xvfb and mpv
// packages.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "support/CpuTime.h"
#include "support/EventLoopWaits.h"
#include "support/StockPlayer.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// Playing settles (threads started, caches filled) before it is measured.
constexpr int kWarmUpMs = 2000;
constexpr int kMeasureMs = 8000;
constexpr double kCpuTarget = 1.1;

// --- A display of the benchmark's own.

class OwnDisplay {
 public:
  OwnDisplay() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
    server_.setProgram("Xvfb");
    server_.setArguments({"-displayfd", QString::number(pipeEnds[1]), "-screen", "0",
                          QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), "-nolisten",
                          "tcp"});
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    // The pipe's write end is inherited; the server writes its display number there.
    server_.start();
    close(pipeEnds[1]);
    if (!server_.waitForStarted()) throw std::runtime_error("Xvfb did not start");
    QFile numbers;
    if (!numbers.open(pipeEnds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle))
      throw std::runtime_error("cannot read Xvfb's display number");
    const QByteArray number = numbers.readLine().trimmed();
    if (number.isEmpty()) throw std::runtime_error("Xvfb gave no display number");
    name_ = ":" + number;
  }
  ~OwnDisplay() {
    server_.terminate();
    server_.waitForFinished();
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  QByteArray Name() const { return name_; }
  qint64 Pid() const { return server_.processId(); }

 private:
  QProcess server_;
  QByteArray name_;
};

// --- What a process spends.

long ResidentMegabytes(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
  }
  return 0;
}

struct Figures {
  double cpu = 0;        // the player's, in % of one core
  double serverCpu = 0;  // the display server's, in % of one core
  long megabytes = 0;
  double dropped = 0;  // frames, by the decoder and the video output together
  bool played = false;
};

// Runs the event loop for `milliseconds` while the player `pid` plays, and what it spent;
// `droppedFrames` reads the player's count of dropped frames.
Figures Measure(qint64 pid, qint64 serverPid, const std::function<double()>& droppedFrames) {
  RunEventLoop(kWarmUpMs);
  const double droppedBefore = droppedFrames();
  const double cpuBefore = CpuSeconds(pid);
  const double serverBefore = CpuSeconds(serverPid);
  QElapsedTimer timer;
  timer.start();
  long megabytes = 0;
  while (timer.elapsed() < kMeasureMs) {
    RunEventLoop(250);
    megabytes = std::max(megabytes, ResidentMegabytes(pid));
  }
  const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
  Figures figures;
  figures.cpu = 100.0 * (CpuSeconds(pid) - cpuBefore) / seconds;
  figures.serverCpu = 100.0 * (CpuSeconds(serverPid) - serverBefore) / seconds;
  figures.megabytes = megabytes;
  figures.dropped = droppedFrames() - droppedBefore;
  figures.played = true;
  return figures;
}

// --- efir's player.

double EfirDroppedFrames(IGraphBuilder* graph) {
  return EngineNumber(graph, "frame-drop-count").value_or(0) +
         EngineNumber(graph, "decoder-frame-drop-count").value_or(0);
}

// In the program's own window, at its design size or as large as the screen's work area.
Figures EfirInWindow(bool maximised, qint64 serverPid, QSize& videoSize) {
  PlaybackWindow window;
  if (maximised) {
    // What a window manager does to a maximised window; the benchmark's display has none.
    window.Form().setGeometry(window.Form().screen()->availableGeometry());
    Await([&] { return window.Form().Panel1->width() > kScreenWidth / 2; }, 5000);
  }
  window.Choose("1080p", testmedia::HighDefinitionClip());
  if (!Await([&] { return window.ShowsPicture(); }, 10000)) return {};
  videoSize = window.Form().Panel1->size();
  return Measure(getpid(), serverPid, [] { return EfirDroppedFrames(GraphBuilder.Get()); });
}

// In a top-level owner as large as the screen, through the graph's own interfaces.
Figures EfirFullScreen(qint64 serverPid, QSize& videoSize) {
  CoInitialize(nullptr);
  Figures figures;
  {
    QWidget owner;
    owner.setGeometry(owner.screen()->geometry());
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner)) return figures;
    ComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     graph.Receive());
    const std::u16string clip = testmedia::HighDefinitionClip().toStdU16String();
    if (graph && graph->RenderFile(clip.c_str(), nullptr) == S_OK) {
      ComPtr<IVideoWindow> window;
      ComPtr<IMediaControl> control;
      graph->QueryInterface(IID_IVideoWindow, window.Receive());
      graph->QueryInterface(IID_IMediaControl, control.Receive());
      window->put_Owner(&owner);
      window->SetWindowPosition(0, 0, owner.width(), owner.height());
      control->Run();
      if (Await([&] { return ShowsVideo(&owner); }, 10000)) {
        videoSize = owner.size();
        figures = Measure(getpid(), serverPid, [&] { return EfirDroppedFrames(graph.Get()); });
      }
    }
  }
  CoUninitialize();
  return figures;
}

// --- The stock player.

Figures Stock(const QSize& size, qint64 serverPid) {
  StockPlayer player({"--ao=null", "--no-border", "--keepaspect-window=no",
                      QString("--geometry=%1x%2+0+0").arg(size.width()).arg(size.height()),
                      testmedia::HighDefinitionClip()});
  // Playing once its clock runs.
  if (!Await([&] { return player.Number("time-pos") > 0.2; }, 10000)) return {};
  return Measure(player.Pid(), serverPid, [&] {
    return player.Number("frame-drop-count") + player.Number("decoder-frame-drop-count");
  });
}

// --- The report.

void Print(const char* who, const Figures& figures) {
  if (!figures.played) {
    std::printf("  %-24s did not play\n", who);
    return;
  }
  std::printf("  %-24s CPU %6.1f %%  display server %6.1f %%  memory %4ld MB  dropped %3.0f\n", who,
              figures.cpu, figures.serverCpu, figures.megabytes, figures.dropped);
}

// Prints how efir compares with the stock player; true when the targets hold.
bool Compare(const char* who, const Figures& ours, const Figures& stock) {
  if (!ours.played || !stock.played || stock.cpu <= 0) return false;
  const double ratio = ours.cpu / stock.cpu;
  const double withServer = (ours.cpu + ours.serverCpu) / (stock.cpu + stock.serverCpu);
  const bool met = ratio <= kCpuTarget && ours.dropped <= stock.dropped;
  std::printf("  %-24s CPU ratio %.2f (with the display server %.2f), dropped %+.0f: %s\n", who,
              ratio, withServer, ours.dropped - stock.dropped, met ? "met" : "NOT met");
  return met;
}

constexpr char kChildFlag[] = "--efir-child";

using EfirPlay = Figures (*)(qint64 serverPid, QSize& videoSize);

struct Size {
  const char* name;
  EfirPlay efir;
};

const Size kSizes[] = {
    {"design size", [](qint64 server, QSize& size) { return EfirInWindow(false, server, size); }},
    {"maximised", [](qint64 server, QSize& size) { return EfirInWindow(true, server, size); }},
    {"full screen", EfirFullScreen},
};

// The child: plays at size `size` drawing as `drawing` and prints its figures in one line.
int RunChild(int size, int drawing, qint64 serverPid) {
  const GraphClassRegistration drawn{{.player = {.drawing = static_cast<PictureDrawing>(drawing)}}};
  QSize videoSize;
  const Figures figures = kSizes[size].efir(serverPid, videoSize);
  std::printf("%d %f %f %ld %f %d %d\n", figures.played ? 1 : 0, figures.cpu, figures.serverCpu,
              figures.megabytes, figures.dropped, videoSize.width(), videoSize.height());
  return 0;
}

Figures EfirInChild(const QByteArray& display, int size, PictureDrawing drawing, qint64 serverPid,
                    QSize& videoSize) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {kChildFlag, QString::number(size), QString::number(static_cast<int>(drawing)),
               QString::number(serverPid)});
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    return {};
  }
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (fields.size() != 7) return {};
  Figures figures;
  figures.played = fields[0] == "1";
  figures.cpu = fields[1].toDouble();
  figures.serverCpu = fields[2].toDouble();
  figures.megabytes = fields[3].toLong();
  figures.dropped = fields[4].toDouble();
  videoSize = QSize(fields[5].toInt(), fields[6].toInt());
  return figures;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc == 5 && std::string(argv[1]) == kChildFlag) {
    const QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RunChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoll(argv[4]));
  }
  const OwnDisplay display;
  qputenv("DISPLAY", display.Name());
  qputenv("QT_QPA_PLATFORM", "xcb");
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // Made before anything is timed.
  testmedia::HighDefinitionClip();

  const struct {
    const char* name;
    PictureDrawing drawing;
  } ways[] = {{"efir, as it chooses", PictureDrawing::Chosen},
              {"efir, OpenGL on screen", PictureDrawing::OpenGLOnScreen},
              {"efir, OpenGL via memory", PictureDrawing::OpenGLThroughMemory}};
  bool met = true;
  for (int size = 0; size < static_cast<int>(std::size(kSizes)); ++size) {
    QSize videoSize;
    Figures efir[std::size(ways)];
    for (size_t way = 0; way < std::size(ways); ++way)
      efir[way] = EfirInChild(display.Name(), size, ways[way].drawing, display.Pid(), videoSize);
    const Figures stock = videoSize.isEmpty() ? Figures{} : Stock(videoSize, display.Pid());
    std::printf("%s, video %dx%d, 1080p at 50 frames/s:\n", kSizes[size].name, videoSize.width(),
                videoSize.height());
    for (size_t way = 0; way < std::size(ways); ++way) Print(ways[way].name, efir[way]);
    Print("stock player (mpv)", stock);
    for (size_t way = 0; way < std::size(ways); ++way) {
      const bool wayMet = Compare(ways[way].name, efir[way], stock);
      if (way == 0) met &= wayMet;
    }
    std::fflush(stdout);
  }
  std::printf("render targets (efir as it chooses): %s\n", met ? "all met" : "NOT all met");
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "render: %s\n", error.what());
  return 1;
}
