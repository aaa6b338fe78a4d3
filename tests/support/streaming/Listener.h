#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace streaming {

using Clock = std::chrono::steady_clock;

class Listener;

// One accepted client, served on a thread of its own. Every wait gives up as soon as the
// listener stops, so that a server's destructor never waits on a slow or silent client.
class Connection {
 public:
  Connection(Listener& listener, int socket);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The request head, up to and including the blank line; empty when the client hung up or
  // sent none in time.
  QByteArray ReadRequest();
  // False when the client is gone or the listener stops.
  bool Send(const QByteArray& bytes);
  bool Send(const char* bytes, size_t length);
  // Waits until `when`; false when the listener stops first.
  bool WaitUntil(Clock::time_point when);
  // Whether the client has closed its end or gone.
  bool ClientGone() const;
  // Resets the connection, as a server that breaks down does.
  void Reset();

 private:
  Listener& listener_;
  int socket_;
};

// Where a listener listens: 127.0.0.1, or [::1].
enum class Loopback { V4, V6 };

// A TCP server socket on 127.0.0.1 (or [::1]) with a port of the system's choosing, or the
// given one.
// Accepts on its own thread and serves each client on a further thread with `serve`, until
// destroyed.
class Listener {
 public:
  using Serve = std::function<void(Connection&)>;

  explicit Listener(Serve serve, int port = 0, Loopback where = Loopback::V4);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int Port() const { return port_; }
  // How many clients have connected so far.
  int Accepted() const { return accepted_; }
  bool Stopping();
  // Waits until `when`; false when stopping first.
  bool WaitUntil(Clock::time_point when);

 private:
  void AcceptLoop();

  Serve serve_;
  int port_ = 0;  // set by the binding of socket_, so declared first
  int socket_ = -1;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::list<std::thread> clients_;
  std::atomic<int> accepted_ = 0;
  std::thread acceptor_;
};

// A socket bound to 127.0.0.1 on `port`, or on a free one chosen by the system when it is 0,
// which `port` then tells; throws std::runtime_error when it cannot be had. A given port is
// taken again at once after an earlier server on it has stopped.
int BindLoopback(int& port, Loopback where = Loopback::V4);

}  // namespace streaming
