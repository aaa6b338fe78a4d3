/*
 * Answers HTTP requests on the loopback address with stored documents, with a stream guarded by
 * header fields, or with a playlist that has no end. The three servers work alike: the constructor
 * gives a Listener a handler that reads one request, sends the answer and returns.
 * DocumentServer's handler shares its maps and request list with the test's calls, so both sides
 * take mutex_. The other two handlers work from values captured at construction and need no lock.
 */
#include "support/streaming/PlaylistServers.h"

#include <QList>

#include "support/streaming/Listener.h"
#include "support/streaming/PlayOut.h"
#include "support/streaming/TsTimeline.h"

namespace streaming {

namespace {

constexpr auto kForever = std::chrono::hours(24);

// Takes the second word of the request line: "GET /list.m3u HTTP/1.0" gives "/list.m3u". Fewer
// than two words give an empty path.
QByteArray RequestPath(const QByteArray& request) {
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  return words.size() >= 2 ? words[1] : QByteArray();
}

QByteArray Response(const QByteArray& status, const Document& document) {
  return "HTTP/1.0 " + status + "\r\nContent-Type: " + document.contentType +
         "\r\nContent-Length: " + QByteArray::number(document.body.size()) +
         "\r\nConnection: close\r\n\r\n" + document.body;
}

}  // namespace

// The first matching line wins, its name compared without regard to case. Cutting at the first
// colon keeps a value that holds colons itself, such as a URL, whole; trimming drops the "\r" that
// splitting at "\n" leaves.
QByteArray HeaderValue(const QByteArray& request, const QByteArray& name) {
  for (const QByteArray& line : request.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.sliced(colon + 1).trimmed();
  }
  return {};
}

DocumentServer::DocumentServer()
    : listener_(std::make_unique<Listener>([this](Connection& connection) {
        const QByteArray request = connection.ReadRequest();
        if (request.isEmpty()) return;
        std::optional<Document> document;
        QByteArray location;
        {
          // The lock covers only the lookup and the copying out. Sending happens after its
          // release, so a slow client cannot hold up Put or Requests.
          const std::lock_guard lock(mutex_);
          // Recorded before the lookup, so requests that end in 404 or a redirection are listed
          // too.
          requests_.append(request);
          const auto found = documents_.find(RequestPath(request));
          if (found != documents_.end()) document = found->second;
          const auto redirected = redirections_.find(RequestPath(request));
          if (redirected != redirections_.end()) location = redirected->second;
        }
        // A redirection wins over a document put at the same path.
        if (!location.isEmpty()) {
          connection.Send("HTTP/1.0 302 Found\r\nLocation: " + location +
                          "\r\nConnection: close\r\n\r\n");
          return;
        }
        connection.Send(document ? Response("200 OK", *document)
                                 : Response("404 Not Found", {"text/plain", "not here"}));
      })) {}

// The handler reaches the mutex and the maps through `this`, so the listener has to stop before
// they are destroyed.
DocumentServer::~DocumentServer() { listener_.reset(); }

void DocumentServer::Put(const QByteArray& path, Document document) {
  const std::lock_guard lock(mutex_);
  documents_[path] = std::move(document);
}

void DocumentServer::Remove(const QByteArray& path) {
  const std::lock_guard lock(mutex_);
  documents_.erase(path);
}

void DocumentServer::Redirect(const QByteArray& path, const QByteArray& location) {
  const std::lock_guard lock(mutex_);
  redirections_[path] = location;
}

QList<QByteArray> DocumentServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

QString DocumentServer::Url(const QByteArray& path) const {
  // The path is joined on after arg(), so a percent escape in it is not taken for a place marker.
  // It must bring its own leading slash.
  return QString("http://127.0.0.1:%1").arg(listener_->Port()) + QString::fromUtf8(path);
}

GuardedTsServer::GuardedTsServer(const QString& clip, const QByteArray& userAgent,
                                 const QByteArray& referer)
    : listener_(std::make_unique<Listener>([timeline = std::make_shared<const TsTimeline>(clip),
                                            userAgent, referer](Connection& connection) {
        const QByteArray request = connection.ReadRequest();
        if (request.isEmpty()) return;
        // Both values must match exactly, case included. A missing field compares equal to an
        // expected value that is empty.
        if (HeaderValue(request, "User-Agent") != userAgent ||
            HeaderValue(request, "Referer") != referer) {
          connection.Send(Response("403 Forbidden", {"text/plain", "who are you?"}));
          return;
        }
        if (!connection.Send(TsResponseHead())) return;
        // The clock starts after the head is sent, so each accepted client gets the file from its
        // first packet.
        const auto start = Clock::now();
        PlayOut(connection, *timeline, start, {}, start + kForever);
      })) {}

GuardedTsServer::~GuardedTsServer() = default;

QString GuardedTsServer::Url() const {
  return QString("http://127.0.0.1:%1/guarded.ts").arg(listener_->Port());
}

EndlessPlaylistServer::EndlessPlaylistServer(const QByteArray& head, const QByteArray& filler)
    : listener_(std::make_unique<Listener>([head, filler](Connection& connection) {
        if (connection.ReadRequest().isEmpty()) return;
        // No Content-Length, as the body has no end. `head` must end with its own line break, or
        // the first #EXTINF would run on from its last line.
        if (!connection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\n"
                             "Connection: close\r\n\r\n" +
                             head))
          return;
        const QByteArray entry = "#EXTINF:-1,Ещё\n" + filler + "\n";
        const QByteArray entries = entry.repeated(1000);
        // Until the client hangs up or the server stops.
        while (connection.Send(entries)) continue;
      })) {}

EndlessPlaylistServer::~EndlessPlaylistServer() = default;

QString EndlessPlaylistServer::Url() const {
  return QString("http://127.0.0.1:%1/endless.m3u").arg(listener_->Port());
}

}  // namespace streaming
