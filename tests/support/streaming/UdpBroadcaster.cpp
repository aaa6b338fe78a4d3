/*
 * Plays a clip as a live UDP stream to a loopback port and records when each key frame went out
 * and whether a socket was bound to the port then. Constructing the broadcaster starts a thread
 * that runs PlayOut, which gets callbacks to wait, to send bytes and to report the position
 * reached. The position reports become finished records in a list shared under a mutex. Callers
 * query that list to learn when a listener could have received a whole key frame. Destruction
 * wakes the thread and joins it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "support/streaming/PlayOut.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TsTimeline.h"

namespace streaming {

namespace {

constexpr int kPacketsPerDatagram = 7;

// A port on 127.0.0.1 that no one uses now.
int FreeUdpPort() {
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The address has port 0, so bind lets the system pick a port and getsockname reads back which
  // one.
  const bool bound = probe >= 0 &&
                     bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (probe >= 0) close(probe);
  if (!bound) throw std::runtime_error("cannot find a free UDP port");
  return ntohs(address.sin_port);
}

// Whether a UDP socket of this machine is bound to `port`, as the system's table shows.
bool PortBound(int port) {
  // The table lists ports as four upper-case hex digits after a colon: port 5004 becomes ":138C ".
  const QByteArray local =
      ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') + " ";
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      // Field 0 is the slot number and field 1 the local address, so a socket merely sending to
      // this port, which shows in the remote field, does not match.
      if (fields.size() > 1 && (fields[1] + " ").endsWith(local)) return true;
    }
  }
  return false;
}

struct KeyFrameSend {
  Clock::time_point started;
  bool portBound;
  Clock::time_point ended;
};

}  // namespace

struct UdpBroadcaster::Channel {
  explicit Channel(const QString& clip) : timeline(clip), port(FreeUdpPort()) {
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) throw std::runtime_error("cannot create a UDP socket");
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    destination.sin_port = htons(static_cast<uint16_t>(port));
    // Started last, because Run uses the socket and destination set above.
    thread = std::thread([this] { Run(); });
  }
  ~Channel() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    stopped.notify_all();
    // Join before closing, as the thread may still be sending on the socket.
    thread.join();
    close(socket);
  }

  // Returns true once `when` is reached, false as soon as the channel is stopping.
  bool WaitUntil(Clock::time_point when) {
    std::unique_lock lock(mutex);
    return !stopped.wait_until(lock, when, [this] { return stopping; });
  }

  bool Send(const char* bytes, size_t length) {
    for (size_t offset = 0; offset < length;) {
      // Sixteen packets, for example, leave as datagrams of 7, 7 and 2.
      const size_t part = std::min(
          length - offset, static_cast<size_t>(kPacketsPerDatagram * TsTimeline::kPacketSize));
      // Nobody listening is no failure: the channel goes on.
      sendto(socket, bytes + offset, part, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&destination),
             sizeof(destination));
      offset += part;
    }
    return true;
  }

  // Keeps the record of the key frames sent up to `end`.
  void Sent(PlayPosition end) {
    const std::vector<TsTimeline::KeyFrame>& keyFrames = timeline.KeyFrames();
    // One call may complete several key frames, or leave one begun in `current` for a later call
    // to finish.
    while (!keyFrames.empty()) {
      const TsTimeline::KeyFrame& key = keyFrames[nextKeyFrame.packet];
      if (!current && SentPast(end, {nextKeyFrame.round, key.first}))
        current = KeyFrameSend{Clock::now(), PortBound(port), {}};
      if (!current || !SentPast(end, {nextKeyFrame.round, key.last})) return;
      current->ended = Clock::now();
      {
        const std::lock_guard lock(mutex);
        sends.push_back(*current);
      }
      current.reset();
      // After the last key frame the next round begins: with three, {0, 2} is followed by {1, 0}.
      if (++nextKeyFrame.packet == static_cast<int>(keyFrames.size()))
        nextKeyFrame = {nextKeyFrame.round + 1, 0};
    }
  }

  void Run() {
    const Clock::time_point onAir = Clock::now();
    const PlayOutSink sink{
        [this](Clock::time_point when) { return WaitUntil(when); },
        [this](const char* bytes, size_t length) { return Send(bytes, length); }};
    PlayOut(sink, timeline, onAir, {}, Clock::time_point::max(),
            [this](PlayPosition end) { Sent(end); });
  }

  const TsTimeline timeline;
  const int port;
  int socket = -1;
  sockaddr_in destination{};
  // The next key frame to send: its round and its place among the file's key frames.
  PlayPosition nextKeyFrame;
  std::optional<KeyFrameSend> current;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<KeyFrameSend> sends;
  std::thread thread;
};

UdpBroadcaster::UdpBroadcaster(const QString& clip) : channel_(std::make_unique<Channel>(clip)) {}

UdpBroadcaster::~UdpBroadcaster() = default;

QString UdpBroadcaster::Url() const { return QString("udp://127.0.0.1:%1").arg(channel_->port); }

std::optional<Clock::time_point> UdpBroadcaster::KeyFrameSentAfter(Clock::time_point since) const {
  const std::lock_guard lock(channel_->mutex);
  for (const KeyFrameSend& send : channel_->sends) {
    // A key frame begun before `since` is skipped even if it ended later. Records are in sending
    // order, so the first match is the earliest.
    if (send.started >= since && send.portBound) return send.ended;
  }
  return std::nullopt;
}

}  // namespace streaming
