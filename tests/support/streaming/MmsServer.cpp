/*
 * Streams an ASF clip as MMS over HTTP: a response head, then binary chunks. A request without
 * `xPlayStrm=1` gets the header chunk alone; a play request also gets the data packets, timed from
 * its own start, and an end chunk. Each player thus sees the clip from its beginning. The clip is
 * loaded once and shared read-only by the client threads, while the open joins are shared under a
 * mutex.
 */
#include "support/streaming/AsfFile.h"
#include "support/streaming/Listener.h"
#include "support/streaming/StreamServers.h"

#include <QtEndian>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace streaming {

namespace {

// Written low byte first, 0x4824 goes out as 0x24 0x48, which reads "$H".
enum ChunkType : quint16 {
  kHeaderChunk = 0x4824,  // "$H"
  kDataChunk = 0x4424,    // "$D"
  kEndChunk = 0x4524,     // "$E"
};

void AppendLittleEndian16(QByteArray& bytes, quint16 value) {
  char raw[2];
  qToLittleEndian(value, raw);
  bytes.append(raw, 2);
}

void AppendLittleEndian32(QByteArray& bytes, quint32 value) {
  char raw[4];
  qToLittleEndian(value, raw);
  bytes.append(raw, 4);
}

// A header or data chunk: type, length, then the 8-byte extension header (sequence number,
// two unused bytes, the length again) and the payload.
QByteArray FramedChunk(ChunkType type, quint32 sequence, const QByteArray& payload) {
  constexpr int kExtensionSize = 8;
  // The length covers the extension header and payload but not the type and length fields: a
  // payload of 1000 bytes gives 1008, in a chunk of 1012. The field has 16 bits, so a payload over
  // 65527 bytes would be cut short by the casts below.
  const qsizetype length = kExtensionSize + payload.size();
  if (length > 0xffff) throw std::runtime_error("MMS chunk too long");
  QByteArray chunk;
  AppendLittleEndian16(chunk, type);
  AppendLittleEndian16(chunk, static_cast<quint16>(length));
  AppendLittleEndian32(chunk, sequence);
  AppendLittleEndian16(chunk, 0);
  AppendLittleEndian16(chunk, static_cast<quint16>(length));
  return chunk + payload;
}

// The end chunk: its 4-byte extension header holds 0, "no further stream follows".
QByteArray EndChunk() {
  QByteArray chunk;
  AppendLittleEndian16(chunk, kEndChunk);
  AppendLittleEndian16(chunk, 4);
  AppendLittleEndian32(chunk, 0);
  return chunk;
}

// Without a Content-Length, the client finds the end of the body by the connection closing.
QByteArray ResponseHead(const char* contentType) {
  return QByteArray(
             "HTTP/1.0 200 OK\r\n"
             "Server: Cougar/9.01.01.3814\r\n"
             "Cache-Control: no-cache\r\n"
             "Pragma: no-cache\r\n"
             "Pragma: client-id=1\r\n"
             "Content-Type: ") +
         contentType + "\r\nConnection: close\r\n\r\n";
}

// Requests no key frame has followed yet: the player's description request and its play
// request both join it.
struct PendingJoins {
  std::mutex mutex;
  std::vector<int> joins;
};

void Serve(Connection& connection, const AsfFile& file, JoinLog& log, PendingJoins& pending) {
  // Taken before the request is read, so the join includes the time the client needs to send it. A
  // client that sends no request leaves no join.
  const auto connected = Clock::now();
  const QByteArray request = connection.ReadRequest();
  if (request.isEmpty()) return;
  {
    const std::lock_guard lock(pending.mutex);
    pending.joins.push_back(log.Connected(connected));
  }
  const bool play = request.contains("xPlayStrm=1");
  const QByteArray head =
      ResponseHead(play ? "application/x-mms-framed" : "application/vnd.ms.wms-hdr.asfv1");
  // A description request ends here with its join still open, to be completed by a key frame sent
  // on a play connection.
  if (!connection.Send(head + FramedChunk(kHeaderChunk, 0, file.Header())) || !play) return;

  const auto start = Clock::now();
  for (int i = 0; i < file.PacketCount(); ++i) {
    // Counted from the fixed start, not from the previous packet, so a late send does not push
    // back the ones after it.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(file.Due(i)));
    if (!connection.WaitUntil(due) ||
        !connection.Send(FramedChunk(kDataChunk, static_cast<quint32>(i), file.Packet(i))))
      return;
    // The key frame is complete only once its last packet has gone out. Joins opened on other
    // connections are completed here as well.
    if (i == file.FirstKeyFrameEnd()) {
      const std::lock_guard lock(pending.mutex);
      for (const int join : pending.joins) log.KeyFrameSent(join, Clock::now());
      pending.joins.clear();
    }
  }
  connection.Send(EndChunk());
}

}  // namespace

MmsServer::MmsServer(const QString& asfClip)
    : listener_(std::make_unique<Listener>(
          [file = std::make_shared<const AsfFile>(asfClip), joins = joins_,
           pending = std::make_shared<PendingJoins>()](Connection& connection) {
            Serve(connection, *file, *joins, *pending);
          })) {}

MmsServer::~MmsServer() = default;

QString MmsServer::Url() const { return QString("mms://127.0.0.1:%1/live").arg(listener_->Port()); }

}  // namespace streaming
