#pragma once

// Servers that tests and benchmarks stream from. Each listens on 127.0.0.1 on a port of the
// system's choosing, starts in its constructor and stops (closing every connection) in its
// destructor. Each runs on threads of its own, never on the GUI thread, so it keeps serving
// while the GUI thread waits inside the player.

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/streaming/JoinLog.h"

namespace streaming {

class Listener;

// HTTP server of an MPEG-TS file played out in real time: each client gets the file from its
// start, paced by the file's clock, in a loop, until it hangs up.
class LiveTsServer {
 public:
  explicit LiveTsServer(const QString& clip);
  ~LiveTsServer();
  LiveTsServer(const LiveTsServer&) = delete;
  LiveTsServer& operator=(const LiveTsServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts
  const JoinLog& Joins() const { return *joins_; }

 private:
  std::shared_ptr<JoinLog> joins_ = std::make_shared<JoinLog>();
  std::unique_ptr<Listener> listener_;
};

// A TV channel over HTTP: plays an MPEG-TS file out in real time around the clock (one clock
// from the server's start, looping), and hands each new client the stream from the current
// moment on, starting at a whole 188-byte packet.
class TsBroadcaster {
 public:
  explicit TsBroadcaster(const QString& clip);
  ~TsBroadcaster();
  TsBroadcaster(const TsBroadcaster&) = delete;
  TsBroadcaster& operator=(const TsBroadcaster&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/channel.ts
  const JoinLog& Joins() const { return *joins_; }

 private:
  std::shared_ptr<JoinLog> joins_ = std::make_shared<JoinLog>();
  std::unique_ptr<Listener> listener_;
};

// A TV channel relayed as MPEG-TS over UDP, as IPTV multicast is: plays the file out in real
// time around the clock, in datagrams of seven packets, to one port on 127.0.0.1, whether
// anyone listens there or not.
class UdpBroadcaster {
 public:
  explicit UdpBroadcaster(const QString& clip);
  ~UdpBroadcaster();
  UdpBroadcaster(const UdpBroadcaster&) = delete;
  UdpBroadcaster& operator=(const UdpBroadcaster&) = delete;
  QString Url() const;  // udp://127.0.0.1:PORT

  // When it had sent the last byte of the first key frame that it began to send after `since`
  // while a socket was bound to the port; nullopt when it has sent none yet.
  std::optional<Clock::time_point> KeyFrameSentAfter(Clock::time_point since) const;

 private:
  struct Channel;
  std::unique_ptr<Channel> channel_;
};

// A live HLS channel: ffmpeg's HLS muxer writes a live source (the moving pattern with sound)
// in real time into segments of `segmentSeconds`, with a sliding playlist of the last five,
// which this server hands out over HTTP. The constructor returns once the playlist is full.
// The same channel is served under further addresses too, as channels of one provider.
class HlsServer {
 public:
  // One request as the server saw it.
  struct Request {
    QString channel;  // empty for the address Url() gives
    bool playlist = false;
    Clock::time_point when;
  };

  enum class Size { Small, HighDefinition };  // 640x360 at 1.5 Mbit/s, 1280x720 at 3 Mbit/s

  HlsServer(int segmentSeconds, int variant, Size size = Size::Small);
  ~HlsServer();
  HlsServer(const HlsServer&) = delete;
  HlsServer& operator=(const HlsServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.m3u8
  // http://127.0.0.1:PORT/<channel>/live.m3u8, or .../<channel>/live without the suffix.
  QString ChannelUrl(const QString& channel, bool suffix) const;
  std::vector<Request> Requests() const;
  int PlaylistRequests(const QString& channel = {}) const;
  // While gone, the playlist is answered 404 (the segments are still there).
  void SetPlaylistGone(bool gone);
  // While refused, every request of the channel is answered 503.
  void SetRefused(const QString& channel, bool refused);
  // A join is a request for the playlist; its key frame is sent with the first segment sent
  // after it, which starts with one (sent whole at once, as a file).
  const JoinLog& Joins() const { return *joins_; }

 private:
  struct Source;
  std::unique_ptr<Source> source_;
  std::shared_ptr<JoinLog> joins_ = std::make_shared<JoinLog>();
  std::unique_ptr<Listener> listener_;
};

// MMS over HTTP for an ASF file, so that mms://127.0.0.1:PORT/live plays: the description
// request gets the header chunk; the play request (Pragma: xPlayStrm=1) gets the header chunk,
// then every data packet in its own chunk, paced in real time, then the end chunk.
class MmsServer {
 public:
  explicit MmsServer(const QString& asfClip);
  ~MmsServer();
  MmsServer(const MmsServer&) = delete;
  MmsServer& operator=(const MmsServer&) = delete;
  QString Url() const;  // mms://127.0.0.1:PORT/live
  // A join is any request; its key frame is the file's first, sent to the play request.
  const JoinLog& Joins() const { return *joins_; }

 private:
  std::shared_ptr<JoinLog> joins_ = std::make_shared<JoinLog>();
  std::unique_ptr<Listener> listener_;
};

// A port on 127.0.0.1 where nothing listens: a connection is refused at once.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts

 private:
  int port_ = 0;     // set by the binding of socket_, so declared first
  int socket_ = -1;  // bound but not listening, so that no one else takes the port
};

// Accepts connections, reads their requests and never sends a byte.
class StalledServer {
 public:
  StalledServer();
  ~StalledServer();
  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts
  // Whether a request for `path` ("/live.ts") has come.
  bool Asked(const QByteArray& path) const;

 private:
  mutable std::mutex mutex_;
  QList<QByteArray> paths_;  // of the requests so far
  std::unique_ptr<Listener> listener_;
};

// Answers "HTTP/1.0 200 OK" with a video content type, then sends random bytes.
class GarbageServer {
 public:
  GarbageServer();
  ~GarbageServer();
  GarbageServer(const GarbageServer&) = delete;
  GarbageServer& operator=(const GarbageServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts

 private:
  std::unique_ptr<Listener> listener_;
};

// Streams an MPEG-TS file live, like LiveTsServer, for `playFor`, then fails: it drops the
// connection, goes on with random bytes instead of the stream, or sends nothing more while
// keeping the connection open. Every client is served so.
class DyingServer {
 public:
  enum class Death { Hangup, Garbage, Silence };
  DyingServer(const QString& clip, std::chrono::milliseconds playFor, Death death);
  ~DyingServer();
  DyingServer(const DyingServer&) = delete;
  DyingServer& operator=(const DyingServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts
  // The connections taken so far.
  int Connections() const;

 private:
  std::unique_ptr<Listener> listener_;
};

// A live channel over HTTP whose server goes away and comes back on the same port. While on
// the air it streams as LiveTsServer does; off the air it either refuses connections (nothing
// listens) or takes each one and hangs up at once. Every change of mode cuts the connections
// it has.
class ComebackServer {
 public:
  enum class Mode { OnAir, Refusing, HangingUp };

  explicit ComebackServer(const QString& clip);
  ~ComebackServer();
  ComebackServer(const ComebackServer&) = delete;
  ComebackServer& operator=(const ComebackServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/live.ts

  void SetMode(Mode mode);
  // The connections taken so far, in every mode.
  int Connections() const;

 private:
  QString clip_;
  int port_ = 0;
  int earlierConnections_ = 0;
  std::unique_ptr<Listener> listener_;
};

// An address whose host name cannot resolve. Its one label is longer than DNS allows, so the
// system's resolver refuses it without sending a query anywhere.
QString UnresolvableUrl();

}  // namespace streaming
