#pragma once

// A stream server on the loopback that keeps the program waiting for its stream: it takes the
// program's connection and request, then answers with a stream's header and says nothing more,
// or never answers at all.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class SilentStreamServer {
 public:
  enum class Answer { HeaderOnly, Nothing };

  explicit SilentStreamServer(Answer answer = Answer::HeaderOnly);

  // The address of a stream on the server, at `path`.
  QByteArray Url(const QByteArray& path = "/live.ts") const;
  // Waits for the program's request and answers it as told; when this returns true the program
  // waits for the stream.
  bool TakeRequest();

 private:
  Answer answer_;
  QTcpServer server_;
  std::unique_ptr<QTcpSocket> client_;
};
