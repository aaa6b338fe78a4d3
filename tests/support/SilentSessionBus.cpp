/*
 * Imitates a hung bus with a plain unix socket and one poll loop. The constructor opens the socket
 * and a stop pipe before it starts the thread, so Serve() finds them ready. Serve() accepts
 * clients, answers their authentication if asked to, and keeps their descriptors until it ends.
 * The destructor writes to the pipe to wake the loop, and joins the thread before closing what the
 * loop uses.
 */
#include "support/SilentSessionBus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

struct Client {
  int fd;
  QByteArray received;
  // True once the loop has no more to read from this client: it was let in, it hung up, or the bus
  // says nothing at all.
  bool authenticated = false;
};

}  // namespace

SilentSessionBus::SilentSessionBus(const QString& folder, Answers answers) : answers_(answers) {
  const QByteArray path = QDir(folder).filePath(QStringLiteral("bus")).toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, which leaves a byte of the zeroed array to end the path.
  if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
    throw std::runtime_error("the bus's folder has too long a path");
  std::memcpy(address.sun_path, path.constData(), path.size());
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listening_ < 0 ||
      ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
    if (listening_ >= 0) ::close(listening_);
    throw std::runtime_error("the silent bus cannot listen");
  }
  address_ = QStringLiteral("unix:path=") + QString::fromLocal8Bit(path);
  thread_ = std::thread([this] { Serve(); });
}

SilentSessionBus::~SilentSessionBus() {
  [[maybe_unused]] const ssize_t written = ::write(stop_[1], "x", 1);
  thread_.join();
  ::close(stop_[0]);
  ::close(stop_[1]);
  ::close(listening_);
}

void SilentSessionBus::Serve() {
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    for (const Client& client : clients)
      if (!client.authenticated) watched.push_back({client.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
    if (watched[0].revents != 0) break;
    if (watched[1].revents & POLLIN) {
      const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        ++accepted_;
        // A bus that says nothing leaves every client waiting for its first answer.
        clients.push_back({fd, {}, answers_ == Answers::Nothing});
      }
    }
    // Slots 0 and 1 are the pipe and the listening socket; a client accepted in this round gets
    // its slot in the next.
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      for (Client& client : clients) {
        if (client.fd != watched[i].fd) continue;
        char bytes[256];
        const ssize_t count = ::recv(client.fd, bytes, sizeof bytes, 0);
        if (count > 0) client.received.append(bytes, count);
        // The first line is the client's AUTH; the answer lets it in, and nothing more comes.
        if (count <= 0 || client.received.contains("\r\n")) {
          // Also set on hang-up, because a closed socket stays readable and would make poll()
          // return at once in every round.
          client.authenticated = true;
          // The length 37 is 3 bytes of "OK ", 32 hex digits and 2 for the line end.
          if (count > 0)
            ::send(client.fd, "OK 0123456789abcdef0123456789abcdef\r\n", 37, MSG_NOSIGNAL);
        }
      }
    }
  }
  for (const Client& client : clients) ::close(client.fd);
}
