/*
 * Serves looping channels over HTTP under a rule on how many connections may stay open together.
 * The listener hands each connection to Provider::Serve, which reads the request, finds the
 * channel by its number, asks Admit for a place, plays the channel out until the client goes, the
 * server stops or a newer connection cuts it off, and then gives the place back through Leave. All
 * channels run on one clock, and the list of served connections is shared under one mutex.
 */
#include "support/streaming/ProviderServer.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

#include "support/streaming/Listener.h"
#include "support/streaming/PlayOut.h"
#include "support/streaming/TsTimeline.h"

namespace streaming {

namespace {

constexpr auto kForever = std::chrono::hours(24);

struct Channel {
  explicit Channel(const QString& clip) : timeline(clip) {}
  TsTimeline timeline;
  JoinLog joins;
};

// One connection the provider serves, and whether a newer one has cut it off.
struct Served {
  Connection* connection;
  bool cutOff = false;
};

}  // namespace

struct ProviderServer::Provider {
  Allowance allowance;
  int mostAtOnce = 1;  // of a provider of Allowance::OneAtATime
  int mostOpen = 0;
  Clock::time_point onAir = Clock::now();
  std::vector<std::unique_ptr<Channel>> channels;
  // Guards served, with the cutOff marks in it, and mostOpen. The channels are not covered: the
  // list of them is complete before the listener starts.
  std::mutex mutex;
  // A list, because Serve holds a pointer to its entry while other connections come and go, which
  // must not move it.
  std::list<Served> served;
  std::atomic<int> refusals = 0;

  // Takes the connection on, by the provider's rule; null when it is refused.
  Served* Admit(Connection& connection) {
    // One lock spans the count and the insertion, so two connections arriving together cannot both
    // take the last place. With mostAtOnce at 2, a third gets null while two are open.
    const std::lock_guard lock(mutex);
    const int others = OpenLocked();
    if (allowance == Allowance::OneAtATime && others >= mostAtOnce) return nullptr;
    if (allowance == Allowance::NewestOnly) {
      // Only marks them: each stays in the list until its own play-out has seen the mark and Serve
      // calls Leave.
      for (Served& other : served) other.cutOff = true;
    }
    Served& entry = served.emplace_back(Served{&connection});
    mostOpen = std::max(mostOpen, OpenLocked());
    return &entry;
  }

  bool CutOff(const Served& entry) {
    const std::lock_guard lock(mutex);
    return entry.cutOff;
  }

  void Leave(const Served* entry) {
    const std::lock_guard lock(mutex);
    served.remove_if([entry](const Served& other) { return &other == entry; });
  }

  int Open() {
    const std::lock_guard lock(mutex);
    return OpenLocked();
  }

  int OpenLocked() const {
    // The caller must hold the mutex. An entry that is cut off or whose client has gone stops
    // counting before its Leave, so it takes no place from a newcomer.
    return static_cast<int>(std::count_if(served.begin(), served.end(), [](const Served& entry) {
      return !entry.cutOff && !entry.connection->ClientGone();
    }));
  }

  int MostOpen() {
    const std::lock_guard lock(mutex);
    return mostOpen;
  }

  void Serve(Connection& connection) {
    const auto connected = Clock::now();
    const QByteArray request = connection.ReadRequest();
    static const QRegularExpression path(R"(^GET /play/(\d+) )");
    const QRegularExpressionMatch match = path.match(QString::fromLatin1(request));
    // 0 stands for no match, and toInt gives 0 for a number too large as well, so both get the 404
    // without taking a place. /play/2 plays channels[1].
    const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (number < 1 || number > static_cast<int>(channels.size())) {
      connection.Send("HTTP/1.0 404 Not Found\r\nConnection: close\r\n\r\n");
      return;
    }
    Served* entry = Admit(connection);
    if (!entry) {
      ++refusals;
      connection.Send("HTTP/1.0 503 Service Unavailable\r\nConnection: close\r\n\r\n");
      return;
    }
    if (connection.Send(TsResponseHead()))
      PlayTo(connection, *entry, *channels[number - 1], connected);
    // Reached even when the head could not be sent, so the place is freed; the entry must not be
    // used after this.
    Leave(entry);
  }

  void PlayTo(Connection& connection, const Served& entry, Channel& channel,
              Clock::time_point connected) {
    // The join counts from before the request was read, and refused connections never get one.
    const int join = channel.joins.Connected(connected);
    const PlayPosition from = PositionAt(channel.timeline, onAir, Clock::now());
    const PlayPosition keyFrameEnd = FirstWholeKeyFrame(channel.timeline, from);
    bool recorded = false;
    const PlayOutSink sink{
        [&](Clock::time_point when) { return !CutOff(entry) && connection.WaitUntil(when); },
        [&](const char* bytes, size_t length) { return connection.Send(bytes, length); }};
    PlayOut(sink, channel.timeline, onAir, from, Clock::now() + kForever, [&](PlayPosition end) {
      // Runs after each send, but logs only the first that passes the key frame's last packet.
      if (recorded || !SentPast(end, keyFrameEnd)) return;
      recorded = true;
      channel.joins.KeyFrameSent(join, Clock::now());
    });
  }
};

ProviderServer::ProviderServer(const std::vector<QString>& clips, Allowance allowance)
    : ProviderServer(clips, allowance, 1) {}

ProviderServer::ProviderServer(const std::vector<QString>& clips, int mostAtOnce)
    : ProviderServer(clips, Allowance::OneAtATime, mostAtOnce) {}

ProviderServer::ProviderServer(const std::vector<QString>& clips, Allowance allowance,
                               int mostAtOnce)
    : provider_(std::make_shared<Provider>()) {
  provider_->allowance = allowance;
  provider_->mostAtOnce = mostAtOnce;
  // The channels must be in place before the listener exists, as Serve reads them without the
  // lock.
  for (const QString& clip : clips) provider_->channels.push_back(std::make_unique<Channel>(clip));
  listener_ = std::make_unique<Listener>(
      [provider = provider_](Connection& connection) { provider->Serve(connection); });
}

ProviderServer::~ProviderServer() = default;

int ProviderServer::Channels() const { return static_cast<int>(provider_->channels.size()); }

QString ProviderServer::Url(int channel) const {
  return QString("http://127.0.0.1:%1/play/%2").arg(listener_->Port()).arg(channel + 1);
}

int ProviderServer::Connections() const { return listener_->Accepted(); }

int ProviderServer::Refusals() const { return provider_->refusals; }

int ProviderServer::Open() const { return provider_->Open(); }

int ProviderServer::MostOpen() const { return provider_->MostOpen(); }

const JoinLog& ProviderServer::Joins(int channel) const {
  return provider_->channels[channel]->joins;
}

}  // namespace streaming
