/*
 * Writes a GET by hand onto a socket, gathers the response head up to its blank line, then moves
 * the body into the buffer. The socket's signals drive it: Connected sends the request, Pull
 * reads, Closed ends the stream. A reader that makes room also calls Pull, which takes up what the
 * socket still holds. A redirection replaces the socket and begins again with an empty head, while
 * one timer watches for silence throughout.
 */
#include "platform/streams/HttpStream.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include "platform/streams/FeedBuffer.h"

namespace {

constexpr int kMaxRedirections = 5;
constexpr qsizetype kMaxHeadBytes = 64 * qsizetype{1024};
constexpr qint64 kReadPiece = qint64{256} * 1024;

// The value of the field `name` in a response head, without its spaces; empty when none.
QByteArray FieldValue(const QByteArray& head, const QByteArray& name) {
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.sliced(colon + 1).trimmed();
  }
  return {};
}

int Status(const QByteArray& head) {
  // "HTTP/1.1 302 Found" gives 302. A head that does not begin with HTTP/ gives 0, which TakeHead
  // refuses.
  const QList<QByteArray> words = head.left(head.indexOf('\n')).split(' ');
  return words.size() >= 2 && words[0].startsWith("HTTP/") ? words[1].toInt() : 0;
}

}  // namespace

HttpStream::HttpStream(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                       int silenceMilliseconds)
    : request_(request), buffer_(std::move(buffer)) {
  silence_.setSingleShot(true);
  silence_.setInterval(silenceMilliseconds);
  connect(&silence_, &QTimer::timeout, this, &HttpStream::Fail);
  Connect(request.url());
}

HttpStream::~HttpStream() {
  // A socket destroyed while connected still signals its disconnection, which must not reach this
  // object half destroyed.
  if (socket_) socket_->disconnect(this);
}

void HttpStream::Connect(const QUrl& url) {
  url_ = url;
  head_.clear();
  const bool secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
  if (socket_) {
    // A redirection is followed from inside the old socket's own signal.
    socket_->disconnect(this);
    socket_.release()->deleteLater();
  }
  if (secure) {
    auto socket = std::make_unique<QSslSocket>();
    // Waits for the end of the TLS handshake, not just the connection, before the request is
    // written.
    connect(socket.get(), &QSslSocket::encrypted, this, &HttpStream::Connected);
    socket->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    socket_ = std::move(socket);
  } else {
    socket_ = std::make_unique<QTcpSocket>();
    connect(socket_.get(), &QTcpSocket::connected, this, &HttpStream::Connected);
    socket_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  }
  connect(socket_.get(), &QTcpSocket::readyRead, this, &HttpStream::Pull);
  connect(socket_.get(), &QTcpSocket::disconnected, this, &HttpStream::Closed);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this, &HttpStream::Closed);
  // Connecting and the handshake count as silence too, and each redirection gets the full time
  // anew.
  silence_.start();
}

void HttpStream::Connected() {
  QByteArray target = url_.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url_.hasQuery()) target += "?" + url_.query(QUrl::FullyEncoded).toUtf8();
  QByteArray host = url_.host(QUrl::FullyEncoded).toUtf8();
  // The port is sent only when the address names one.
  if (url_.port() != -1) host += ":" + QByteArray::number(url_.port());
  QByteArray message = "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\n";
  for (const QByteArray& name : request_.rawHeaderList())
    message += name + ": " + request_.rawHeader(name) + "\r\n";
  message += "Accept: */*\r\nConnection: close\r\n\r\n";
  socket_->write(message);
}

bool HttpStream::TakeHead() {
  // Never reads past the bound, so a head without an end fails at exactly 64 KiB. The read may
  // take the start of the body along.
  head_ += socket_->read(kMaxHeadBytes - head_.size());
  const qsizetype end = head_.indexOf("\r\n\r\n");
  if (end < 0) {
    if (head_.size() >= kMaxHeadBytes) Fail();
    return false;
  }
  QByteArray body = head_.sliced(end + 4);
  // Keeps the line end of the last field and drops the blank line.
  head_.truncate(end + 2);
  const int status = Status(head_);
  const QByteArray location = FieldValue(head_, "Location");
  // The count runs over the whole stream. A sixth redirection is not followed and fails below, as
  // a status outside 200 to 299.
  if (status >= 300 && status < 400 && !location.isEmpty() && ++redirections_ <= kMaxRedirections) {
    Connect(url_.resolved(QUrl::fromEncoded(location)));
    return false;
  }
  if (status < 200 || status >= 300) {
    Fail();
    return false;
  }
  bool known = false;
  const qint64 length = FieldValue(head_, "Content-Length").toLongLong(&known);
  // Told before the first body bytes, with the address after redirections; a length missing or
  // unreadable is -1.
  buffer_->Responded({FieldValue(head_, "Content-Type"), url_, known ? length : -1});
  bodyStarted_ = true;
  // Passed on without asking for room, as these bytes have already left the socket.
  buffer_->Received(body);
  return true;
}

void HttpStream::Pull() {
  if (!socket_) return;
  if (socket_->bytesAvailable() > 0) silence_.start();
  // False also after a redirection or a failure, when there is no body to read from this socket.
  if (!bodyStarted_ && !TakeHead()) return;
  // Room is asked for again before each piece of at most 256 KiB, so a full buffer leaves the rest
  // in the socket.
  while (socket_->bytesAvailable() > 0 && buffer_->HasRoom())
    buffer_->Received(socket_->read(std::min(socket_->bytesAvailable(), kReadPiece)));
}

void HttpStream::Closed() {
  // An error can be signalled while the socket is still connected; the end then waits for the
  // disconnected signal.
  if (socket_->state() == QAbstractSocket::ConnectedState) return;
  Pull();
  silence_.stop();
  // What came before the close stays to be read; a close before the body is a refusal.
  buffer_->Ended(bodyStarted_ ? FeedBuffer::End::Finished : FeedBuffer::End::Refused);
}

void HttpStream::Fail() {
  silence_.stop();
  if (socket_) {
    // Disconnected first, or the abort would signal Closed and end the buffer from there as well.
    socket_->disconnect(this);
    socket_->abort();
  }
  buffer_->Ended(FeedBuffer::End::Refused);
}
