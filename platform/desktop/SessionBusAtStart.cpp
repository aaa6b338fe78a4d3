// The look at the bus speaks the start of the D-Bus protocol itself, on a socket of its own
// with bounded waits: libdbus's own connection would wait for the answers without a bound.

#include "platform/desktop/SessionBusAtStart.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// A healthy bus answers within milliseconds, even on a loaded machine.
constexpr int kAnswerMilliseconds = 500;

// An address libdbus takes for no bus: every connection to it fails at once.
constexpr const char* kNoBus = "disabled:";

class Socket {
 public:
  Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int Fd() const { return fd_; }

 private:
  int fd_;
};

struct UnixAddress {
  sockaddr_un address{};
  socklen_t length = 0;
};

// The socket of one entry of a D-Bus address ("unix:path=/run/user/1000/bus", or
// "unix:abstract=..."); none for another transport or a malformed entry.
std::optional<UnixAddress> UnixSocketOf(QByteArrayView entry) {
  if (!entry.startsWith("unix:")) return std::nullopt;
  for (const QByteArray& pair : entry.sliced(5).toByteArray().split(',')) {
    const bool abstract = pair.startsWith("abstract=");
    if (!abstract && !pair.startsWith("path=")) continue;
    const QByteArray name = QByteArray::fromPercentEncoding(pair.sliced(pair.indexOf('=') + 1));
    UnixAddress socketAddress;
    socketAddress.address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
    if (name.isEmpty() || offset + name.size() >= sizeof socketAddress.address.sun_path)
      return std::nullopt;
    std::memcpy(socketAddress.address.sun_path + offset, name.constData(), name.size());
    socketAddress.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                  name.size() + (abstract ? 0 : 1));
    return socketAddress;
  }
  return std::nullopt;
}

bool WaitFor(const Socket& socket, short events, QDeadlineTimer deadline) {
  pollfd watched{socket.Fd(), events, 0};
  int ready = 0;
  do {
    ready = ::poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
  } while (ready < 0 && errno == EINTR && !deadline.hasExpired());
  return ready > 0 && (watched.revents & events) != 0;
}

bool Connect(const Socket& socket, const UnixAddress& socketAddress, QDeadlineTimer deadline) {
  if (socket.Fd() < 0) return false;
  if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&socketAddress.address),
                socketAddress.length) == 0)
    return true;
  if (errno != EINPROGRESS || !WaitFor(socket, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool Send(const Socket& socket, QByteArrayView bytes, QDeadlineTimer deadline) {
  while (!bytes.isEmpty()) {
    if (!WaitFor(socket, POLLOUT, deadline)) return false;
    const ssize_t sent = ::send(socket.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (sent <= 0) return false;
    bytes = bytes.sliced(sent);
  }
  return true;
}

// What the bus has sent, up to and including the first line end; empty when it sends none.
QByteArray ReceiveLine(const Socket& socket, QDeadlineTimer deadline) {
  constexpr qsizetype kLongestLine = 4096;
  QByteArray received;
  while (!received.contains("\r\n") && received.size() < kLongestLine) {
    if (!WaitFor(socket, POLLIN, deadline)) return {};
    char bytes[256];
    const ssize_t count = ::recv(socket.Fd(), bytes, sizeof bytes, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (count <= 0) return {};
    received.append(bytes, count);
  }
  return received;
}

void Pad(QByteArray& bytes, qsizetype alignment) {
  while (bytes.size() % alignment != 0) bytes.append('\0');
}

void Append32(QByteArray& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>(value >> shift));
}

// One field of a message's header: its code, and a string or object path of the given type.
void AddField(QByteArray& fields, char code, char type, QByteArrayView value) {
  Pad(fields, 8);
  fields.append(code).append('\1').append(type).append('\0');
  Append32(fields, static_cast<std::uint32_t>(value.size()));
  fields.append(value).append('\0');
}

// The call every client makes first, in the wire format: little-endian, a method call of
// protocol version 1, serial 1, without a body.
QByteArray HelloMessage() {
  QByteArray fields;
  AddField(fields, 1, 'o', "/org/freedesktop/DBus");
  AddField(fields, 6, 's', "org.freedesktop.DBus");
  AddField(fields, 2, 's', "org.freedesktop.DBus");
  AddField(fields, 3, 's', "Hello");
  QByteArray message("l\1\0\1", 4);
  Append32(message, 0);
  Append32(message, 1);
  Append32(message, static_cast<std::uint32_t>(fields.size()));
  message.append(fields);
  Pad(message, 8);
  return message;
}

// Authenticates as the user the process runs as, and waits for the first byte of the bus's
// answer to Hello.
bool Greet(const Socket& socket, QDeadlineTimer deadline) {
  const QByteArray uid = QByteArray::number(::getuid()).toHex();
  if (!Send(socket, QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)) return false;
  const QByteArray answer = ReceiveLine(socket, deadline);
  if (answer.isEmpty()) return false;
  // A bus that asks for another way in is there and answers; libdbus will find the way.
  if (!answer.startsWith("OK ")) return true;
  if (!Send(socket, "BEGIN\r\n" + HelloMessage(), deadline)) return false;
  char first = 0;
  return WaitFor(socket, POLLIN, deadline) && ::recv(socket.Fd(), &first, 1, 0) == 1;
}

// The user's bus in the runtime folder, which libdbus takes when no bus is named.
QByteArray RuntimeFolderBus() {
  const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
  if (folder.isEmpty()) return {};
  const QByteArray path = folder + "/bus";
  struct stat status {};
  if (::stat(path.constData(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
  return "unix:path=" + path.toPercentEncoding("/", "~");
}

}  // namespace

bool SessionBusAnswers(QByteArrayView address, QDeadlineTimer deadline) {
  for (const QByteArray& entry : address.toByteArray().split(';')) {
    const std::optional<UnixAddress> socketAddress = UnixSocketOf(entry);
    if (!socketAddress) {
      if (entry.isEmpty() || entry.startsWith("unix:")) continue;
      return true;
    }
    const Socket socket;
    if (Connect(socket, *socketAddress, deadline)) return Greet(socket, deadline);
  }
  return false;
}

void UseSessionBusOnlyIfItAnswers() {
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) address = RuntimeFolderBus();
  if (address.isEmpty() || !SessionBusAnswers(address, QDeadlineTimer(kAnswerMilliseconds)))
    address = kNoBus;
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}
