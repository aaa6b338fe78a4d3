#pragma once

// An HTTP server on loopback whose replies a test writes byte for byte: any status line
// (ICY too), chunks, a compressed body, a reset, no reply at all. Requests on one connection
// are served one after another for as long as the replies keep it open, so a client that
// keeps its connection alive is seen doing so. Starts in its constructor, stops in its
// destructor.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "support/streaming/Listener.h"

namespace streaming {

class ScriptedServer {
 public:
  // Answers one request on `connection`; true: the connection stays open for the next.
  using Reply = std::function<bool(Connection& connection, const QByteArray& request)>;

  explicit ScriptedServer(Loopback where = Loopback::V4);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // Answers a request for `path` (without its query) with `reply` from now on; any other path
  // gets 404.
  void On(const QByteArray& path, Reply reply);
  // http://127.0.0.1:PORT + path, or http://[::1]:PORT + path.
  QString Url(const QByteArray& path) const;
  int Port() const;
  // The heads of the requests served so far, in order.
  QList<QByteArray> Requests() const;
  // How many connections clients have made.
  int Connections() const;

 private:
  Loopback where_;
  mutable std::mutex mutex_;
  std::map<QByteArray, Reply> replies_;
  QList<QByteArray> requests_;
  std::unique_ptr<Listener> listener_;
};

// A whole reply of HTTP/1.1 with a known length, kept alive.
bool SendDocument(Connection& connection, const QByteArray& status, const QByteArray& body,
                  const QByteArray& fields = {});

}  // namespace streaming
