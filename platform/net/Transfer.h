#pragma once

// One HTTP(S) GET made through the network thread's one libcurl multi handle, its reply heard
// by a sink: the response once its body starts, the bytes as they come, the end with its
// reason. Connections are kept alive and reused between transfers to the same server, HTTP/2
// is spoken where the server offers it, chunked and compressed bodies come decoded,
// redirections are followed (5 at most, to http and https only), credentials in the address are
// sent, and the proxy variables are honoured as the engine honours them. It knows nothing of
// what the bytes hold. Made, used and destroyed on the network thread only (NetworkThread.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <utility>

struct TransferRequest {
  QUrl url;
  QByteArray userAgent;  // empty: libcurl sends none
  QByteArray referrer;
  // Further header fields; one named as a field the transfer sends itself (Host, Connection,
  // Accept...) takes that field's place.
  QList<std::pair<QByteArray, QByteArray>> fields;
  // A transfer that brings nothing for this long has failed.
  std::chrono::milliseconds silence{5000};
};

struct TransferResponse {
  int status = 0;
  QByteArray contentType;
  QUrl location;            // after redirections
  qint64 length = -1;       // -1: not told, as for a live stream
  bool byteRanges = false;  // parts of it may be asked for (Accept-Ranges: bytes), as of a file
};

enum class TransferEnd {
  Finished,     // the body came whole, or the server closed it after its first bytes
  Refused,      // the reply's status was no success (TransferResponse::status tells it)
  Closed,       // the connection closed or was reset before the reply's body
  Silent,       // nothing came for the silence time
  Unreachable,  // no connection: unknown name, closed port, no route, a failing proxy
  Insecure,     // the server's certificate failed the check
  Misdirected,  // more than 5 redirections, or one to another scheme
  Stopped,      // the sink said it had enough
};

class TransferSink {
 public:
  enum class Take { Taken, Full, Enough };

  // Once, before the first bytes of a reply with a success status.
  virtual void Responded(const TransferResponse& response) = 0;
  // Full: the bytes are not taken, and the transfer pauses until Resume gives them again.
  // Enough: the bytes are not taken, and the transfer ends as Stopped.
  virtual Take Received(QByteArrayView bytes) = 0;
  // Once, last; called outside libcurl's own calls, so the sink may destroy the transfer then.
  virtual void Ended(TransferEnd end, const TransferResponse& response) = 0;

 protected:
  ~TransferSink() = default;
};

class Transfer {
 public:
  // Starts at once. `sink` outlives the transfer, or Ended is its last call.
  Transfer(const TransferRequest& request, TransferSink& sink);
  // Ends the connection's use by this transfer without a call to the sink.
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Goes on after the sink was full, with the bytes it left.
  void Resume();
  bool Paused() const { return paused_; }

  // What libcurl calls with the body's bytes.
  std::size_t Write(const char* bytes, std::size_t size);

 private:
  void Done(int curlCode);
  void Respond();
  void End(TransferEnd end);

  struct Easy;
  TransferSink& sink_;
  std::unique_ptr<Easy> easy_;
  TransferResponse response_;
  bool responded_ = false;
  bool paused_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  std::chrono::milliseconds silenceTime_;
  QTimer silence_;
};
