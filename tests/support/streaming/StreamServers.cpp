/*
 * Serves transport streams over loopback HTTP, both healthy ones and ones that stall, send
 * garbage, break off or go away. Each server with a Listener gives it a handler that runs once per
 * connection, and returning from the handler hangs up on the client. Most handlers read the
 * request, send the common response head and then play out, send noise or wait. Timelines and join
 * logs are held by shared pointers, so the handlers share them with each other and, for the logs,
 * with the server object.
 */
#include "support/streaming/StreamServers.h"

#include "support/streaming/Listener.h"
#include "support/streaming/PlayOut.h"
#include "support/streaming/TsTimeline.h"

#include <unistd.h>

namespace streaming {

namespace {

// Long enough to count as "until the client hangs up" in any test.
constexpr auto kForever = std::chrono::hours(24);

QString HttpUrl(int port) { return QString("http://127.0.0.1:%1/live.ts").arg(port); }

// Answers the client that connected at `connected` with the file from `from` on, due on the
// loop that started at `fileStart`, and records the join in `joins`.
void PlayOutJoined(Connection& connection, const TsTimeline& timeline, Clock::time_point fileStart,
                   Clock::time_point connected, PlayPosition from, JoinLog& joins) {
  const int join = joins.Connected(connected);
  // Worked out once, before any packet goes out, because it depends only on where this client
  // joins.
  const PlayPosition keyFrameEnd = FirstWholeKeyFrame(timeline, from);
  bool recorded = false;
  PlayOut(connection, timeline, fileStart, from, Clock::now() + kForever, [&](PlayPosition end) {
    // Runs after each send. The first time the sent part reaches past that packet the moment is
    // logged, and the flag keeps later sends from logging it again.
    if (recorded || !SentPast(end, keyFrameEnd)) return;
    recorded = true;
    joins.KeyFrameSent(join, Clock::now());
  });
}

// Each client gets the file from its start, paced by the file's clock, in a loop; its join
// goes into `joins`.
Listener::Serve LiveStream(const QString& clip,
                           std::shared_ptr<JoinLog> joins = std::make_shared<JoinLog>()) {
  // The timeline is built once, when the handler is made, and shared by its connections.
  return [timeline = std::make_shared<const TsTimeline>(clip), joins](Connection& connection) {
    // Taken before the request is read, so the logged join includes the time the request took.
    const auto connected = Clock::now();
    if (connection.ReadRequest().isEmpty() || !connection.Send(TsResponseHead())) return;
    // The loop starts now for this client alone, so two clients are at different places in the
    // file.
    PlayOutJoined(connection, *timeline, Clock::now(), connected, {}, *joins);
  };
}

}  // namespace

LiveTsServer::LiveTsServer(const QString& clip)
    : listener_(std::make_unique<Listener>(LiveStream(clip, joins_))) {}

LiveTsServer::~LiveTsServer() = default;

QString LiveTsServer::Url() const { return HttpUrl(listener_->Port()); }

TsBroadcaster::TsBroadcaster(const QString& clip)
    : listener_(std::make_unique<Listener>([timeline = std::make_shared<const TsTimeline>(clip),
                                            onAir = Clock::now(),
                                            joins = joins_](Connection& connection) {
        const auto connected = Clock::now();
        if (connection.ReadRequest().isEmpty() || !connection.Send(TsResponseHead())) return;
        PlayOutJoined(connection, *timeline, onAir, connected,
                      PositionAt(*timeline, onAir, Clock::now()), *joins);
      })) {}

TsBroadcaster::~TsBroadcaster() = default;

QString TsBroadcaster::Url() const {
  return QString("http://127.0.0.1:%1/channel.ts").arg(listener_->Port());
}

ClosedPort::ClosedPort() : socket_(BindLoopback(port_)) {}

ClosedPort::~ClosedPort() { close(socket_); }

QString ClosedPort::Url() const { return HttpUrl(port_); }

StalledServer::StalledServer()
    : listener_(std::make_unique<Listener>([this](Connection& connection) {
        const QByteArray request = connection.ReadRequest();
        {
          // The lock must end before the long wait below, or Asked would block for as long as the
          // client stays. value(1) gives an empty path when the request has no second word.
          const std::lock_guard lock(mutex_);
          paths_.append(request.split(' ').value(1));
        }
        connection.WaitUntil(Clock::now() + kForever);
      })) {}

// listener_ is declared last and so destroyed first, while the mutex and the list its handler uses
// still exist.
StalledServer::~StalledServer() = default;

QString StalledServer::Url() const { return HttpUrl(listener_->Port()); }

// Compares the whole request target, so a query string would have to be part of `path`.
bool StalledServer::Asked(const QByteArray& path) const {
  const std::lock_guard lock(mutex_);
  return paths_.contains(path);
}

GarbageServer::GarbageServer()
    : listener_(std::make_unique<Listener>([](Connection& connection) {
        // The same head as a good stream gets, so a client can tell the difference only from the
        // bytes.
        if (connection.ReadRequest().isEmpty() || !connection.Send(TsResponseHead())) return;
        SendGarbage(connection);
      })) {}

GarbageServer::~GarbageServer() = default;

QString GarbageServer::Url() const { return HttpUrl(listener_->Port()); }

DyingServer::DyingServer(const QString& clip, std::chrono::milliseconds playFor, Death death)
    : listener_(std::make_unique<Listener>([timeline = std::make_shared<const TsTimeline>(clip),
                                            playFor, death](Connection& connection) {
        if (connection.ReadRequest().isEmpty() || !connection.Send(TsResponseHead())) return;
        const auto start = Clock::now();
        // False means that the client left or the server is stopping, so there is no one to fail
        // for.
        if (!PlayOut(connection, *timeline, start, {}, start + playFor)) return;
        // Hangup needs no branch: the handler returns and the connection closes.
        if (death == Death::Garbage) SendGarbage(connection);
        if (death == Death::Silence) connection.WaitUntil(Clock::now() + kForever);
      })) {}

DyingServer::~DyingServer() = default;

QString DyingServer::Url() const { return HttpUrl(listener_->Port()); }

int DyingServer::Connections() const { return listener_->Accepted(); }

ComebackServer::ComebackServer(const QString& clip)
    : clip_(clip), listener_(std::make_unique<Listener>(LiveStream(clip))) {
  // Kept apart from the listener, so that Url() works while nothing listens and later listeners
  // can take the same port.
  port_ = listener_->Port();
}

ComebackServer::~ComebackServer() = default;

QString ComebackServer::Url() const { return HttpUrl(port_); }

void ComebackServer::SetMode(Mode mode) {
  // Read before the reset, since the count goes with the listener. There is none to read after
  // Refusing.
  if (listener_) earlierConnections_ += listener_->Accepted();
  // The old listener has to give up the port before a new one can bind it. Setting the current
  // mode again also cuts its connections.
  listener_.reset();
  switch (mode) {
    case Mode::OnAir:
      listener_ = std::make_unique<Listener>(LiveStream(clip_), port_);
      break;
    case Mode::HangingUp:
      // The handler returns without reading or sending, which hangs up at once.
      listener_ = std::make_unique<Listener>([](Connection&) {}, port_);
      break;
    case Mode::Refusing:
      break;
  }
}

int ComebackServer::Connections() const {
  // With 2 connections on the air and then 3 while hanging up, this is 2 + 3 = 5. Attempts during
  // Refusing reach no listener and are not counted.
  return earlierConnections_ + (listener_ ? listener_->Accepted() : 0);
}

// DNS allows 63 characters in a label, so 64 is just over the limit.
QString UnresolvableUrl() { return "http://" + QString(64, 'x') + ".invalid/live.ts"; }

}  // namespace streaming
