/*
 * Runs a small TCP server on the loopback address. One thread accepts clients and starts a further
 * thread for each, which wraps the socket in a Connection and passes it to the serve function.
 * Waits on sockets go through PollFor, and timed waits through a condition variable; both watch
 * the same stopping flag, which the destructor sets before it joins the threads.
 */
#include "support/streaming/Listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace streaming {

namespace {

constexpr int kPollMilliseconds = 50;
constexpr auto kRequestTimeout = std::chrono::seconds(10);

// Waits for `events` on `socket` in short steps, so that a stopping listener is noticed.
bool PollFor(Listener& listener, int socket, short events, Clock::time_point deadline) {
  // A ready socket counts even if what is ready is an error, which the caller's next recv or send
  // then reports. An interrupted poll just goes round again.
  while (!listener.Stopping() && Clock::now() < deadline) {
    pollfd entry{socket, events, 0};
    const int ready = poll(&entry, 1, kPollMilliseconds);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

int BindLoopback(int& port, Loopback where) {
  const bool v6 = where == Loopback::V6;
  const int socket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("cannot create a socket");
  sockaddr_storage address{};
  socklen_t length = 0;
  if (v6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    in6.sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(in6);
  } else {
    auto& in = reinterpret_cast<sockaddr_in&>(address);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(in);
  }
  const int reuse = 1;
  // The connections of an earlier server on the port, closed by it, do not hold it.
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(socket);
    throw std::runtime_error(v6 ? "cannot bind a socket on [::1]"
                                : "cannot bind a socket on 127.0.0.1");
  }
  // With port 0 the system picks the port during bind, so the number is read back from the address
  // getsockname filled in.
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                  : reinterpret_cast<sockaddr_in&>(address).sin_port);
  return socket;
}

Connection::Connection(Listener& listener, int socket) : listener_(listener), socket_(socket) {}

Connection::~Connection() {
  if (socket_ >= 0) close(socket_);
}

QByteArray Connection::ReadRequest() {
  QByteArray request;
  // One deadline covers the whole request head, so a client that sends it byte by byte gets no
  // extra time.
  const auto deadline = Clock::now() + kRequestTimeout;
  while (!request.contains("\r\n\r\n")) {
    if (!PollFor(listener_, socket_, POLLIN, deadline)) return {};
    char buffer[4096];
    const ssize_t got = recv(socket_, buffer, sizeof(buffer), 0);
    if (got <= 0) return {};
    request.append(buffer, got);
  }
  // Bytes received after the blank line are dropped, so a request body is not available to the
  // caller.
  return request.left(request.indexOf("\r\n\r\n") + 4);
}

bool Connection::Send(const QByteArray& bytes) { return Send(bytes.constData(), bytes.size()); }

bool Connection::Send(const char* bytes, size_t length) {
  while (length > 0) {
    if (!PollFor(listener_, socket_, POLLOUT, Clock::time_point::max())) return false;
    // Writable means only that some room is free, so a blocking send of a long buffer could hang
    // past a stop. MSG_DONTWAIT takes what fits and the loop sends the rest; MSG_NOSIGNAL turns a
    // vanished client into an error instead of a SIGPIPE.
    const ssize_t sent = send(socket_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    bytes += sent;
    length -= sent;
  }
  return true;
}

bool Connection::WaitUntil(Clock::time_point when) { return listener_.WaitUntil(when); }

bool Connection::ClientGone() const {
  // A zero timeout makes this a check that does not wait. POLLRDHUP also reports a client that has
  // only shut down its sending side.
  pollfd entry{socket_, POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void Connection::Reset() {
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of an orderly
  // end. The socket becomes -1 so that the destructor does not close it again.
  const linger abortive{1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
  close(std::exchange(socket_, -1));
}

Listener::Listener(Serve serve, int port, Loopback where)
    : serve_(std::move(serve)), port_(port), socket_(BindLoopback(port_, where)) {
  if (listen(socket_, SOMAXCONN) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    close(socket_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port_));
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

Listener::~Listener() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // The acceptor is joined first because it alone adds to the client list; after that the list can
  // be walked without a lock.
  acceptor_.join();
  for (auto& client : clients_) client.join();
  close(socket_);
}

bool Listener::Stopping() {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

bool Listener::WaitUntil(Clock::time_point when) {
  std::unique_lock lock(mutex_);
  // The predicate's value is negated: true means the time came, false that the listener is
  // stopping.
  return !stopped_.wait_until(lock, when, [this] { return stopping_; });
}

void Listener::AcceptLoop() {
  while (PollFor(*this, socket_, POLLIN, Clock::time_point::max())) {
    const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++accepted_;
    // The connection lives on the client thread's stack, so its socket closes when the serve
    // function returns.
    clients_.emplace_back([this, client] {
      Connection connection(*this, client);
      serve_(connection);
    });
  }
}

}  // namespace streaming
