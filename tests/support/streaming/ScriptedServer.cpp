/*
 * Answers HTTP requests with replies registered by path, several on one connection if the replies
 * allow it. The handler given to the listener logs each request, looks its path up and runs the
 * reply found, or a 404, until a reply returns false or no request comes. The mutex guards the log
 * and the replies, which tests may change while connections are served.
 */
#include "support/streaming/ScriptedServer.h"

namespace streaming {

namespace {

QByteArray PathOf(const QByteArray& request) {
  const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
  // A proxy is asked for the whole address.
  const qsizetype start =
      target.startsWith("http") ? target.indexOf('/', target.indexOf("//") + 2) : 0;
  // No slash after the host means the root. Otherwise the host and then the query are cut off:
  // /a.ts?x=1 gives /a.ts.
  const QByteArray path = start < 0 ? QByteArray("/") : target.sliced(start);
  const qsizetype query = path.indexOf('?');
  return query < 0 ? path : path.first(query);
}

}  // namespace

ScriptedServer::ScriptedServer(Loopback where)
    : where_(where),
      listener_(std::make_unique<Listener>(
          [this](Connection& connection) {
            for (;;) {
              const QByteArray request = connection.ReadRequest();
              if (request.isEmpty()) return;
              Reply reply;
              {
                // The reply is copied under the lock but run outside it, so a slow one does not
                // block On or Requests.
                const std::lock_guard lock(mutex_);
                requests_.append(request);
                const auto found = replies_.find(PathOf(request));
                if (found != replies_.end()) reply = found->second;
              }
              const bool keep = reply ? reply(connection, request)
                                      : SendDocument(connection, "404 Not Found", "not here");
              if (!keep) return;
            }
          },
          0, where)) {}

// Stops the listener first, since its handler uses the other members through this.
ScriptedServer::~ScriptedServer() { listener_.reset(); }

void ScriptedServer::On(const QByteArray& path, Reply reply) {
  const std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

QString ScriptedServer::Url(const QByteArray& path) const {
  const QString host =
      where_ == Loopback::V6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1");
  // The path goes in last, so percent escapes in it are not taken for placeholders.
  return QStringLiteral("http://%1:%2%3").arg(host).arg(Port()).arg(QString::fromUtf8(path));
}

int ScriptedServer::Port() const { return listener_->Port(); }

QList<QByteArray> ScriptedServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

int ScriptedServer::Connections() const { return listener_->Accepted(); }

bool SendDocument(Connection& connection, const QByteArray& status, const QByteArray& body,
                  const QByteArray& fields) {
  // Each of the fields must end in its own line break, as only the blank line follows them.
  return connection.Send("HTTP/1.1 " + status + "\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n" + fields + "\r\n" + body);
}

}  // namespace streaming
