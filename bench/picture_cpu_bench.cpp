// The cost of the picture's way to the screen: processor time and memory while a 1080p clip at
// 50 frames/s plays in the window at its design size, maximised and full screen, beside the
// stock player (the engine's own command-line player) showing the same clip at the same size
// in the same run. Needs the display to itself: it starts a window manager on it.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/media/PlaybackProbe.h"
#include "support/WindowManager.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

constexpr int kSettleMs = 1500;
constexpr int kMeasureMs = 6000;
constexpr double kCpuRatioTarget = 1.1;

struct Figures {
  double cpuPercent = 0;  // of one processor
  double residentMb = 0;
  double dropped = 0;  // frames dropped while measured
};

double ProcessorSeconds(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  // Fields 14 and 15, after the command name in parentheses.
  const QByteArray stat = file.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMb(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return 0;
}

// Processor time and frames dropped over the measuring time, after the picture has settled.
Figures Measure(qint64 pid, const std::function<double()>& droppedFrames) {
  QTest::qWait(kSettleMs);
  const double cpuBefore = ProcessorSeconds(pid);
  const double droppedBefore = droppedFrames();
  QElapsedTimer wall;
  wall.start();
  QTest::qWait(kMeasureMs);
  const double seconds = static_cast<double>(wall.elapsed()) / 1000;
  return {100 * (ProcessorSeconds(pid) - cpuBefore) / seconds, ResidentMb(pid),
          droppedFrames() - droppedBefore};
}

// How the window is sized for one measurement, for efir and for the stock player.
struct Size {
  const char* label;
  std::function<void(TForm1&)> apply;
  QStringList stockOptions;
};

Figures MeasureEfir(PlaybackWindow& window, const Size& size) {
  window.Form().showNormal();
  size.apply(window.Form());
  QTest::qWait(500);
  window.Choose("1080p", testmedia::HighDefinitionClip());
  if (!WaitFor([&] { return window.ShowsPicture(); }, 15'000))
    throw std::runtime_error("efir showed no picture");
  // The video area's own double click makes it full screen; the other sizes are the window's.
  if (QString(size.label) == "full_screen") window.Form().Panel1DblClick(window.Form().Panel1);
  const Figures figures = Measure(QCoreApplication::applicationPid(), [] {
    return EngineNumber(GraphBuilder.Get(), "frame-drop-count").value_or(0);
  });
  if (window.Form().isFullScreen()) window.Form().Panel1DblClick(window.Form().Panel1);
  window.Choose("", "");
  return figures;
}

// Asks the stock player for a property over its input socket.
double StockNumber(const QString& socketPath, const char* property) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(2000)) return 0;
  socket.write(QJsonDocument(QJsonObject{{"command", QJsonArray{"get_property", property}}})
                   .toJson(QJsonDocument::Compact) +
               "\n");
  if (!socket.waitForReadyRead(2000)) return 0;
  return QJsonDocument::fromJson(socket.readLine()).object().value("data").toDouble();
}

Figures MeasureStock(const Size& size) {
  const QTemporaryDir folder;
  const QString socketPath = folder.filePath("mpv.socket");
  QProcess stock;
  stock.start("mpv", QStringList{"--no-config", "--really-quiet", "--loop-file=inf",
                                 "--input-ipc-server=" + socketPath} +
                         size.stockOptions + QStringList{testmedia::HighDefinitionClip()});
  if (!stock.waitForStarted()) throw std::runtime_error("the stock player did not start");
  if (!WaitFor([&] { return QFile::exists(socketPath); }, 10'000))
    throw std::runtime_error("the stock player did not open its input socket");
  const Figures figures =
      Measure(stock.processId(), [&] { return StockNumber(socketPath, "frame-drop-count"); });
  stock.terminate();
  stock.waitForFinished(5000);
  return figures;
}

void Print(const char* label, const char* player, const Figures& figures) {
  std::printf("%-12s %-6s cpu %6.1f %%  rss %6.1f MB  dropped %4.0f frames\n", label, player,
              figures.cpuPercent, figures.residentMb, figures.dropped);
}

}  // namespace

int main(int argc, char** argv) try {
  const QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  testmedia::HighDefinitionClip();  // made before anything is measured
  const WindowManager windowManager;
  PlaybackWindow window;
  const QRect screen = window.Form().screen()->geometry();
  const QSize design = window.Form().size();
  const std::vector<Size> sizes{
      {"window",
       [design](TForm1& form) { form.resize(design); },
       {QString("--geometry=%1x%2").arg(design.width()).arg(design.height())}},
      {"maximised", [](TForm1& form) { form.showMaximized(); }, {"--window-maximized=yes"}},
      {"full_screen", [](TForm1&) {}, {"--fullscreen=yes"}},
  };
  std::printf("1080p at 50 frames/s on a %dx%d screen; cpu is the share of one processor\n",
              screen.width(), screen.height());
  bool met = true;
  for (const Size& size : sizes) {
    const Figures ours = MeasureEfir(window, size);
    const Figures stock = MeasureStock(size);
    Print(size.label, "efir", ours);
    Print(size.label, "stock", stock);
    const double ratio = stock.cpuPercent > 0 ? ours.cpuPercent / stock.cpuPercent : 0;
    const bool sizeMet = ratio <= kCpuRatioTarget && ours.dropped <= stock.dropped;
    std::printf("%-12s cpu ratio %.2f (target <= %.1f), dropped no more than stock: %s\n",
                size.label, ratio, kCpuRatioTarget, sizeMet ? "met" : "NOT MET");
    met &= sizeMet;
  }
  return met ? 0 : 1;
} catch (const std::exception& error) {
  std::fprintf(stderr, "picture_cpu_bench: %s\n", error.what());
  return 2;
}
