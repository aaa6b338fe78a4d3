// What a feed costs in memory while its reader stands still (a paused or stalled engine): a
// loopback server sends a transport stream at 200 Mbit/s, a reader reads it for a second and
// then stops. The process's peak resident memory grows by no more than the feed's bound ahead of
// its reader plus 30 MB, for a plain stream and for a live HLS channel's one large segment.
//
// backpressure_bench

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/feeds/StreamFeed.h"
#include "platform/hls/HlsStart.h"
#include "platform/pipe/FeedBuffer.h"
#include "support/streaming/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using streaming::Connection;
using streaming::ScriptedServer;

constexpr qsizetype kBytesPerSecond = qsizetype{200} * 1000 * 1000 / 8;
constexpr auto kReadFor = 1s;
constexpr auto kStandFor = 6s;
constexpr qsizetype kMargin = qsizetype{30} * 1024 * 1024;

// A figure of /proc/self/status, in bytes.
qsizetype StatusBytes(const QByteArray& name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name + ":"))
      return line.sliced(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return 0;
}

// Null packets at 200 Mbit/s, paced in steps of 10 ms, for as long as the client takes them.
bool PacedStream(Connection& connection, const QByteArray&) {
  QByteArray packet(188, '\xff');
  packet[0] = 0x47;
  packet[1] = 0x1f;
  packet[3] = 0x10;
  const QByteArray step = packet.repeated(kBytesPerSecond / 100 / 188);
  if (!connection.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n")) return false;
  auto next = streaming::Clock::now();
  while (connection.Send(step)) {
    next += 10ms;
    if (!connection.WaitUntil(next)) return false;
  }
  return false;
}

bool Measure(const char* description, StreamFeed& feed) {
  FeedBuffer& buffer = feed.Buffer();
  // The peak is reset, so that what came before counts for nothing.
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (reset.open(QIODevice::WriteOnly)) reset.write("5");
  reset.close();
  const qsizetype before = StatusBytes("VmRSS");
  std::thread reader([&] {
    QByteArray piece(256 * 1024, '\0');
    const QDeadlineTimer stop(kReadFor);
    while (!stop.hasExpired() && buffer.Read(piece.data(), piece.size()) > 0) {
    }
  });
  QTest::qWait(static_cast<int>(std::chrono::milliseconds(kReadFor + kStandFor).count()));
  const qsizetype grown = StatusBytes("VmHWM") - before;
  buffer.Cancel();
  reader.join();
  const qsizetype bound = FeedBuffer::kMaxAheadBytes + kMargin;
  std::printf(
      "%-34s peak memory grown by %.1f MB while the reader stood %lld s   target: <= "
      "%.1f MB (feed bound + 30 MB): %s\n",
      description, static_cast<double>(grown) / (1024 * 1024),
      static_cast<long long>(kStandFor.count()), static_cast<double>(bound) / (1024 * 1024),
      grown <= bound ? "met" : "NOT met");
  std::fflush(stdout);
  return grown <= bound;
}

}  // namespace

int main(int argc, char** argv) {
  const QApplication application(argc, argv);
  ScriptedServer server;
  server.On("/live.ts", PacedStream);
  server.On("/huge.ts", PacedStream);
  bool met = true;
  {
    StreamFeed feed(server.Url("/live.ts").toUtf8(), "efir-bench");
    met &= Measure("stream at 200 Mbit/s", feed);
  }
  {
    const QByteArray playlist =
        "#EXTM3U\n#EXT-X-TARGETDURATION:600\n#EXT-X-MEDIA-SEQUENCE:1\n#EXTINF:600,\n/huge.ts\n";
    StreamFeed feed(server.Url("/index.m3u8").toUtf8(), "efir-bench",
                    HlsStart{playlist, QUrl(server.Url("/index.m3u8"))});
    met &= Measure("HLS segment at 200 Mbit/s", feed);
  }
  std::printf("back-pressure targets: %s\n", met ? "all met" : "NOT all met");
  return 0;
}
