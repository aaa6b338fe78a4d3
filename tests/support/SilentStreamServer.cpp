/*
 * Listens on a loopback port that the system picks, which Url then reads back, and serves one
 * client per TakeRequest call.
 */
#include "SilentStreamServer.h"

SilentStreamServer::SilentStreamServer(Answer answer) : answer_(answer) {
  server_.listen(QHostAddress::LocalHost);
}

QByteArray SilentStreamServer::Url(const QByteArray& path) const {
  return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + path;
}

bool SilentStreamServer::TakeRequest() {
  if (!server_.waitForNewConnection(30'000)) return false;
  client_.reset(server_.nextPendingConnection());
  if (!client_->waitForReadyRead(10'000)) return false;
  if (answer_ == Answer::Nothing) return true;
  // Without a Content-Length the body lasts until the connection closes, and client_ keeps it
  // open.
  client_->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\n\r\n");
  return client_->waitForBytesWritten(10'000);
}
