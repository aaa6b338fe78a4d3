/*
 * Runs the stream servers and clip readers that playback tests rely on, and checks their bytes and
 * timing against the source clips. Client sends its single GET on construction and then hands out
 * the answer in order through one buffer, so a test has to take the head before any packet or
 * chunk. ReadFramedChunk builds on it to split an MMS answer into chunks, which are compared with
 * what AsfFile cuts from the same clip. Join and key-frame times come from the servers' own logs,
 * not from what the client saw.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QUrl>
#include <QtEndian>
#include <utility>

#include "support/TestFiles.h"
#include "support/streaming/AsfFile.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"
#include "support/streaming/TsTimeline.h"

namespace {

constexpr int kTimeoutMs = 5000;
// The size of an MPEG transport stream packet; each packet starts with the sync byte 0x47.
constexpr qsizetype kPacket = 188;

// A plain client of one request, reading the answer as it comes.
class Client {
 public:
  // Blocks until connected or timed out, and leaves a failure for the test to ask about. Each line
  // in extraHeaders must bring its own line end, because the blank line that closes the request
  // follows directly.
  explicit Client(const QString& url, const QByteArray& extraHeaders = {}) {
    const QUrl address(url);
    socket_.connectToHost("127.0.0.1", static_cast<quint16>(address.port()));
    connected_ = socket_.waitForConnected(kTimeoutMs);
    connectError_ = socket_.error();
    socket_.write("GET " + address.path().toUtf8() + " HTTP/1.0\r\n" + extraHeaders + "\r\n");
  }
  bool Connected() const { return connected_; }
  QAbstractSocket::SocketError ConnectError() const { return connectError_; }

  // The next `count` bytes; fewer when the server stops sending.
  QByteArray Read(qsizetype count) {
    // Bytes already in the socket are checked first, since waitForReadyRead waits for new ones.
    // The timeout applies to each wait, not to the whole read. readAll may bring more than
    // `count`; the surplus stays in buffer_ for the next call.
    while (buffer_.size() < count &&
           (socket_.bytesAvailable() > 0 || socket_.waitForReadyRead(kTimeoutMs)))
      buffer_ += socket_.readAll();
    QByteArray taken = buffer_.left(count);
    buffer_.remove(0, taken.size());
    return taken;
  }
  // Whatever has arrived by now.
  QByteArray ReadArrived() {
    // The result is ignored: after a quiet 100 ms, bytes that came earlier are still returned.
    socket_.waitForReadyRead(100);
    buffer_ += socket_.readAll();
    return std::exchange(buffer_, {});
  }
  // The answer's head, up to the blank line.
  QByteArray Head() {
    QByteArray head;
    // Taking one byte at a time leaves the start of the body in buffer_ even when it arrived
    // together with the head. If the server stops early, the partial head is returned.
    while (!head.endsWith("\r\n\r\n")) {
      const QByteArray next = Read(1);
      if (next.isEmpty()) break;
      head += next;
    }
    return head;
  }

 private:
  QTcpSocket socket_;
  QByteArray buffer_;
  bool connected_ = false;
  QAbstractSocket::SocketError connectError_ = QAbstractSocket::UnknownSocketError;
};

struct Chunk {
  quint16 type = 0;
  quint32 sequence = 0;
  QByteArray payload;
};

// One $H or $D chunk: type, length, the 8-byte extension header, then the payload.
Chunk ReadFramedChunk(Client& client) {
  // Type at 0, length at 2, sequence at 4 and the length again at 10. The length counts the 8
  // extension bytes but not the first 4: for 1000, a payload of 992 follows these 12 bytes.
  const QByteArray head = client.Read(12);
  // The empty chunk has type 0, which is neither of the known types, so a cut-off answer fails the
  // caller's type check.
  if (head.size() < 12) return {};
  Chunk chunk;
  chunk.type = qFromLittleEndian<quint16>(head.constData());
  const quint16 length = qFromLittleEndian<quint16>(head.constData() + 2);
  chunk.sequence = qFromLittleEndian<quint32>(head.constData() + 4);
  EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 10), length) << "the length, again";
  chunk.payload = client.Read(length - 8);
  return chunk;
}

// Read as little-endian, so the low byte 0x24 is the '$' that comes first on the wire, followed by
// 'H' (0x48) or 'D' (0x44).
constexpr quint16 kHeaderChunk = 0x4824;
constexpr quint16 kDataChunk = 0x4424;

TEST(StreamServersTest, MmsDescriptionIsTheHeaderChunkAlone) {
  const streaming::AsfFile file(testmedia::AsfClip());
  const streaming::MmsServer server(testmedia::AsfClip());
  Client client(server.Url(), "Pragma: no-cache,rate=1.000000,stream-time=0\r\n");

  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  const Chunk header = ReadFramedChunk(client);
  EXPECT_EQ(header.type, kHeaderChunk);
  EXPECT_EQ(header.payload, file.Header());
  EXPECT_TRUE(header.payload.startsWith(QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c")));
  EXPECT_EQ(header.payload.mid(header.payload.size() - streaming::AsfFile::kDataObjectPrefix, 16),
            QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c"))
      << "ends with the start of the data object";
  // Read comes back empty if the server closes or if it stays silent for the whole timeout; both
  // count as the end here.
  EXPECT_TRUE(client.Read(1).isEmpty()) << "and nothing after it";
}

TEST(StreamServersTest, MmsPlayRequestGetsTheHeaderThenNumberedPackets) {
  const streaming::AsfFile file(testmedia::AsfClip());
  const streaming::MmsServer server(testmedia::AsfClip());
  Client client(server.Url(), "Pragma: xPlayStrm=1\r\n");

  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(ReadFramedChunk(client).type, kHeaderChunk);
  for (int i = 0; i < 5; ++i) {
    const Chunk data = ReadFramedChunk(client);
    EXPECT_EQ(data.type, kDataChunk);
    // Numbering starts at 0 with the first data chunk, so the sequence doubles as the packet's
    // index in the file.
    EXPECT_EQ(data.sequence, static_cast<quint32>(i));
    EXPECT_EQ(data.payload, file.Packet(i));
    EXPECT_EQ(data.payload.size(), file.PacketSize());
  }
}

TEST(StreamServersTest, AsfFileFindsWhereItsFirstVideoKeyFrameEnds) {
  const streaming::AsfFile file(testmedia::AsfClip());
  EXPECT_GT(file.FirstKeyFrameEnd(), 0) << "a key frame fills more than one packet";
  EXPECT_LT(file.Due(file.FirstKeyFrameEnd()), 1.0) << "the next key frame is a second later";
}

TEST(StreamServersTest, BroadcasterJoinsAClientMidStreamOnAPacketBoundary) {
  const QByteArray clip = ReadWholeFile(testmedia::TransportStreamClip());
  const streaming::TsBroadcaster server(testmedia::TransportStreamClip());
  // Lets the broadcast run on, so that the client joins about halfway between the key frames at 1
  // s and 2 s.
  QThread::msleep(1500);
  Client client(server.Url());

  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  const QByteArray packets = client.Read(kPacket * 20);
  ASSERT_EQ(packets.size(), kPacket * 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(packets[i * kPacket], '\x47') << "packet " << i;
  // A run of 20 packets is searched for, as a single one could match elsewhere. A run that is not
  // in the clip gives -1 and fails the next check.
  const qsizetype at = clip.indexOf(packets);
  EXPECT_GT(at, 0) << "not from the start of the file";
  EXPECT_EQ(at % kPacket, 0);
  EXPECT_LT(at, clip.size() / 2) << "about 1.5 s into a 10 s file";

  // Joined between two key frames, the client has the next one whole within a second.
  std::optional<streaming::Join> join;
  const QDeadlineTimer deadline(kTimeoutMs);
  // The log is polled until the first join has its key frame. ReadArrived paces the loop and keeps
  // emptying the socket while the server sends.
  while (!(join = server.Joins().FirstSince({})) || !join->keyFrameSent) {
    ASSERT_FALSE(deadline.hasExpired()) << "no key frame sent";
    client.ReadArrived();
  }
  const double limit = std::chrono::duration<double>(*join->keyFrameSent - join->connected).count();
  EXPECT_GT(limit, 0);
  // One key-frame interval plus a little slack; a join at 1.5 s should need about half a second.
  EXPECT_LT(limit, 1.1);
}

TEST(StreamServersTest, TimelineFindsTheVideoKeyFramesOnePerSecond) {
  const streaming::TsTimeline timeline(testmedia::TransportStreamClip());
  // A reference, because the lookups below are compared by address and a copy's elements would not
  // match.
  const std::vector<streaming::TsTimeline::KeyFrame>& keyFrames = timeline.KeyFrames();
  ASSERT_EQ(keyFrames.size(), 10U);
  for (size_t i = 0; i < keyFrames.size(); ++i) {
    EXPECT_LT(keyFrames[i].first, keyFrames[i].last) << i << ": a key frame fills many packets";
    if (i == 0) continue;
    EXPECT_NEAR(timeline.Due(keyFrames[i].first) - timeline.Due(keyFrames[i - 1].first), 1.0, 0.2);
  }
  // One packet past its start, key frame 2 can no longer be had whole, so the search gives number
  // 3. After the last one it gives null and does not wrap round to the start.
  EXPECT_EQ(timeline.FirstKeyFrameFrom(keyFrames[2].first + 1), &keyFrames[3]);
  EXPECT_EQ(timeline.FirstKeyFrameFrom(keyFrames[9].first + 1), nullptr);
}

TEST(StreamServersTest, UdpBroadcasterSendsWholePacketsAndLogsTheKeyFramesHeard) {
  const streaming::UdpBroadcaster channel(testmedia::TransportStreamClip());
  QUdpSocket socket;
  ASSERT_TRUE(
      socket.bind(QHostAddress::LocalHost, static_cast<quint16>(QUrl(channel.Url()).port())));
  // Taken after the bind, so that a key frame sent before the socket could hear it does not count.
  const auto bound = streaming::Clock::now();

  ASSERT_TRUE(socket.waitForReadyRead(kTimeoutMs));
  const QByteArray datagram = socket.receiveDatagram().data();
  ASSERT_FALSE(datagram.isEmpty());
  EXPECT_EQ(datagram.size() % kPacket, 0);
  // Seven packets make 1316 bytes, which fits an ordinary Ethernet frame.
  EXPECT_LE(datagram.size(), 7 * kPacket);
  EXPECT_EQ(datagram[0], '\x47');

  std::optional<streaming::Clock::time_point> sent;
  const QDeadlineTimer deadline(kTimeoutMs);
  while (!(sent = channel.KeyFrameSentAfter(bound))) {
    ASSERT_FALSE(deadline.hasExpired()) << "no key frame logged";
    // A short wait whose result does not matter: it paces the polling of the log, and the
    // datagrams themselves are thrown away.
    socket.waitForReadyRead(10);
    while (socket.hasPendingDatagrams()) socket.receiveDatagram();
  }
  EXPECT_LT(std::chrono::duration<double>(*sent - bound).count(), 1.1);
}

TEST(StreamServersTest, LiveServerPlaysFromTheStartInsteadOfAllAtOnce) {
  const QByteArray clip = ReadWholeFile(testmedia::TransportStreamClip());
  const streaming::LiveTsServer server(testmedia::TransportStreamClip());
  Client client(server.Url());

  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(client.Read(kPacket * 5), clip.left(kPacket * 5));
  QThread::msleep(1000);
  // After about a second a paced server has sent roughly a tenth of the 10 s clip, far below this
  // bound.
  EXPECT_LT(client.ReadArrived().size(), clip.size() / 2);
}

TEST(StreamServersTest, ClosedPortRefusesConnections) {
  const streaming::ClosedPort port;
  const Client client(port.Url());
  EXPECT_FALSE(client.Connected());
  // Tells a refusal from a timeout, which would leave the client unconnected as well.
  EXPECT_EQ(client.ConnectError(), QAbstractSocket::ConnectionRefusedError);
}

}  // namespace
