#pragma once

// Servers of playlists and of streams that want header fields, on 127.0.0.1 like the other
// stream servers: each starts in its constructor and stops in its destructor.

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace streaming {

class Listener;

struct Document {
  QByteArray contentType;
  QByteArray body;
};

// HTTP server of fixed documents, by path ("/list.m3u"); any other path gets 404.
class DocumentServer {
 public:
  DocumentServer();
  ~DocumentServer();
  DocumentServer(const DocumentServer&) = delete;
  DocumentServer& operator=(const DocumentServer&) = delete;

  // Serves `document` at `path` from now on.
  void Put(const QByteArray& path, Document document);
  // Answers a request for `path` with 404 from now on.
  void Remove(const QByteArray& path);
  // Answers a request for `path` with a redirection to `location` from now on.
  void Redirect(const QByteArray& path, const QByteArray& location);
  QString Url(const QByteArray& path) const;  // http://127.0.0.1:PORT + path
  // The heads of the requests served so far, in order.
  QList<QByteArray> Requests() const;

 private:
  mutable std::mutex mutex_;
  std::map<QByteArray, Document> documents_;
  std::map<QByteArray, QByteArray> redirections_;
  QList<QByteArray> requests_;
  std::unique_ptr<Listener> listener_;
};

// Plays an MPEG-TS file out live, as LiveTsServer does, only to a client whose request holds
// the given User-Agent and Referer; any other gets 403.
class GuardedTsServer {
 public:
  GuardedTsServer(const QString& clip, const QByteArray& userAgent, const QByteArray& referer);
  ~GuardedTsServer();
  GuardedTsServer(const GuardedTsServer&) = delete;
  GuardedTsServer& operator=(const GuardedTsServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/guarded.ts

 private:
  std::unique_ptr<Listener> listener_;
};

// HTTP server of a playlist that never ends, at /endless.m3u: `head`, then entries named
// `filler` over and over, for as long as the client reads.
class EndlessPlaylistServer {
 public:
  EndlessPlaylistServer(const QByteArray& head, const QByteArray& filler);
  ~EndlessPlaylistServer();
  EndlessPlaylistServer(const EndlessPlaylistServer&) = delete;
  EndlessPlaylistServer& operator=(const EndlessPlaylistServer&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/endless.m3u

 private:
  std::unique_ptr<Listener> listener_;
};

// The value of the header field `name` in a request head; null when it has none.
QByteArray HeaderValue(const QByteArray& request, const QByteArray& name);

}  // namespace streaming
