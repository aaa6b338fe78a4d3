/*
 * Runs ffmpeg as a live encoder that writes a playlist and segments into a temporary folder, and
 * serves that folder over HTTP on loopback. The constructor waits for a full playlist before it
 * opens the listener, so a client cannot meet a half-started channel. Each connection carries one
 * request, which is logged and then refused, answered with 404 or answered with the file. Channel
 * names share the same files and only separate the log and the refusals. A playlist request opens
 * a join, and the next segment sent whole completes the open ones.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>
#include <vector>

#include "support/streaming/Listener.h"
#include "support/streaming/StreamServers.h"

namespace streaming {

namespace {

constexpr int kPlaylistLength = 5;
constexpr int kStartTimeoutMs = 60000;

// Variant 0 is the plain picture with a 440 Hz tone; variant 1 is mirrored with 660 Hz, so two
// channels can be told apart by eye and ear.
QStringList HlsArguments(int segmentSeconds, int variant, HlsServer::Size size,
                         const QString& folder) {
  const bool high = size == HlsServer::Size::HighDefinition;
  // `-re` paces the generated input to real time, as a live source would be. At 25 frames a
  // second, a key frame every 25 frames with scene cuts off gives one per second, so segments of
  // whole seconds can be cut on time. `temp_file` renames a file into place once it is written,
  // which keeps the server from reading half of one.
  return {"-hide_banner",
          "-nostdin",
          "-loglevel",
          "error",
          "-re",
          "-f",
          "lavfi",
          "-i",
          high ? "testsrc2=size=1280x720:rate=25" : "testsrc2=size=640x360:rate=25",
          "-f",
          "lavfi",
          "-i",
          QString("sine=frequency=%1:sample_rate=48000").arg(440 + 220 * variant),
          "-vf",
          variant == 0 ? "null" : "hflip",
          "-c:v",
          "libx264",
          "-preset",
          "veryfast",
          "-pix_fmt",
          "yuv420p",
          "-b:v",
          high ? "3000k" : "1500k",
          "-g",
          "25",
          "-keyint_min",
          "25",
          "-sc_threshold",
          "0",
          "-c:a",
          "aac",
          "-b:a",
          "96k",
          "-f",
          "hls",
          "-hls_time",
          QString::number(segmentSeconds),
          "-hls_list_size",
          QString::number(kPlaylistLength),
          "-hls_flags",
          "delete_segments+temp_file",
          "-hls_segment_filename",
          QDir(folder).filePath("segment%05d.ts"),
          QDir(folder).filePath("live.m3u8")};
}

// Counts the `#EXTINF` tags, of which a playlist has one per segment. A playlist that cannot be
// opened yet counts as 0, so the constructor keeps polling.
int SegmentsListed(const QString& playlist) {
  QFile file(playlist);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return static_cast<int>(file.readAll().count("#EXTINF"));
}

// The second word of the request line: "GET /news/live HTTP/1.1" gives "/news/live". An empty
// request gives an empty path, which RequestedFile turns into no file.
QByteArray RequestPath(const QByteArray& request) {
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  return words.size() < 2 ? QByteArray() : words[1];
}

// The file a request asks for, by its path's last part (a part without a suffix names the
// playlist); empty when it names none of ours.
QString RequestedFile(const QByteArray& path, const QString& folder) {
  // Only the text after the last slash counts, so "/news/segment00012.ts" and "/segment00012.ts"
  // open the same file.
  QByteArray name = path.mid(path.lastIndexOf('/') + 1);
  if (name.isEmpty() || name.startsWith('.')) return {};
  if (!name.contains('.')) name = "live.m3u8";
  return QDir(folder).filePath(QString::fromLatin1(name));
}

// The channel a path belongs to: its first part when it has more than one.
QString ChannelOf(const QByteArray& path) {
  // "/news/live.m3u8" splits into "", "news" and "live.m3u8", hence the test for more than two
  // parts; "/live.m3u8" gives two and has the empty channel name.
  const QList<QByteArray> parts = path.split('/');
  return parts.size() > 2 ? QString::fromLatin1(parts[1]) : QString();
}

const QByteArray kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const QByteArray kRefused =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

QByteArray Response(const QByteArray& body, const char* contentType) {
  return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: ") + contentType +
         "\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// The mutex guards the members declared after it, which client threads and the public methods
// share. The folder comes before the process so that it is destroyed after it, also when the
// constructor throws.
struct HlsServer::Source {
  QTemporaryDir folder;
  QProcess ffmpeg;
  std::mutex mutex;
  std::vector<int> pendingJoins;  // playlist requests no segment has followed yet
  std::vector<HlsServer::Request> requests;
  QSet<QString> refused;
  bool playlistGone = false;
};

HlsServer::HlsServer(int segmentSeconds, int variant, Size size)
    : source_(std::make_unique<Source>()) {
  Source& source = *source_;
  const QString playlist = source.folder.filePath("live.m3u8");
  source.ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  source.ffmpeg.start("ffmpeg", HlsArguments(segmentSeconds, variant, size, source.folder.path()));
  const QDeadlineTimer deadline(kStartTimeoutMs);
  // The playlist fills in real time: with 2-second segments the five take about 10 seconds. The
  // deadline caps the wait.
  while (SegmentsListed(playlist) < kPlaylistLength) {
    if (deadline.hasExpired() || source.ffmpeg.state() == QProcess::NotRunning)
      throw std::runtime_error("ffmpeg's HLS channel did not start");
    QThread::msleep(50);
  }
  // This runs on several client threads at once and refers to the source by reference, so the
  // listener must be gone before the source is.
  listener_ = std::make_unique<Listener>([&source, joins = joins_](Connection& connection) {
    const QByteArray requestPath = RequestPath(connection.ReadRequest());
    const QString path = RequestedFile(requestPath, source.folder.path());
    const bool isPlaylist = path.endsWith(".m3u8");
    const QString channel = ChannelOf(requestPath);
    {
      const std::lock_guard lock(source.mutex);
      // Logged before any refusal, so Requests and PlaylistRequests also count the requests that
      // were turned away.
      source.requests.push_back({channel, isPlaylist, Clock::now()});
      if (source.refused.contains(channel)) {
        connection.Send(kRefused);
        return;
      }
      if (isPlaylist && source.playlistGone) {
        connection.Send(kNotFound);
        return;
      }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
      connection.Send(kNotFound);
      return;
    }
    if (isPlaylist) {
      // The join is recorded before the playlist goes out, because the client may ask for a
      // segment on another connection as soon as it has it. A playlist that could not be opened
      // records none.
      const std::lock_guard lock(source.mutex);
      source.pendingJoins.push_back(joins->Connected(Clock::now()));
    }
    if (!connection.Send(Response(file.readAll(),
                                  isPlaylist ? "application/vnd.apple.mpegurl" : "video/mp2t")) ||
        isPlaylist)
      return;
    // Reached only after a segment was sent to its last byte. Two playlist requests before the
    // first segment both get this time; later segments find the list empty.
    const std::lock_guard lock(source.mutex);
    for (const int join : source.pendingJoins) joins->KeyFrameSent(join, Clock::now());
    source.pendingJoins.clear();
  });
}

HlsServer::~HlsServer() {
  // The listener's destructor joins the client threads, which still use the source. Waiting for
  // ffmpeg to end keeps it from writing into the folder while that is removed.
  listener_.reset();
  source_->ffmpeg.kill();
  source_->ffmpeg.waitForFinished();
}

QString HlsServer::Url() const {
  return QString("http://127.0.0.1:%1/live.m3u8").arg(listener_->Port());
}

QString HlsServer::ChannelUrl(const QString& channel, bool suffix) const {
  // Channel and file name go in with one call, so a percent sign in the channel name is not taken
  // for a placeholder.
  return QString("http://127.0.0.1:%1/%2/%3")
      .arg(listener_->Port())
      .arg(channel, suffix ? "live.m3u8" : "live");
}

std::vector<HlsServer::Request> HlsServer::Requests() const {
  const std::lock_guard lock(source_->mutex);
  return source_->requests;
}

int HlsServer::PlaylistRequests(const QString& channel) const {
  int count = 0;
  for (const Request& request : Requests())
    count += request.playlist && request.channel == channel ? 1 : 0;
  return count;
}

// Affects playlists of all channels from the next request on; segments are still served.
// SetRefused instead turns away both kinds of request, for one channel.
void HlsServer::SetPlaylistGone(bool gone) {
  const std::lock_guard lock(source_->mutex);
  source_->playlistGone = gone;
}

void HlsServer::SetRefused(const QString& channel, bool refused) {
  const std::lock_guard lock(source_->mutex);
  if (refused) {
    source_->refused.insert(channel);
  } else {
    source_->refused.remove(channel);
  }
}

}  // namespace streaming
