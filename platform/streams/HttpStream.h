#pragma once

// One HTTP/1.0 GET of a stream over a socket of its own, its body going into a feed's buffer:
// far lighter than the network access's reply, which passes every piece of a live stream
// between two threads. A 1.0 request is answered without chunks, the body running until the
// server closes. Redirections are followed; https goes over TLS. Lives on the feeds' thread.

#include <QNetworkRequest>
#include <QTimer>
#include <memory>

#include "platform/streams/FeedConnection.h"

class FeedBuffer;
class QTcpSocket;

class HttpStream : public FeedConnection {
 public:
  // Starts at once; `silenceMilliseconds` without a byte ends the stream as failed.
  HttpStream(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
             int silenceMilliseconds);
  ~HttpStream() override;
  HttpStream(const HttpStream&) = delete;
  HttpStream& operator=(const HttpStream&) = delete;

  // Reads on from the socket while the buffer has room.
  void Pull() override;

 private:
  void Connect(const QUrl& url);
  void Connected();
  // Takes the response head from what has come; false while it is not whole.
  bool TakeHead();
  void Closed();
  void Fail();

  QNetworkRequest request_;
  std::shared_ptr<FeedBuffer> buffer_;
  std::unique_ptr<QTcpSocket> socket_;
  QTimer silence_;
  QUrl url_;
  QByteArray head_;
  bool bodyStarted_ = false;
  int redirections_ = 0;
};
