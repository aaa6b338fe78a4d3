#pragma once

// A session bus that never answers, on a unix socket of the test's own: it takes every
// connection and keeps it open, and says nothing at all, or only the "OK" of the authentication
// and nothing from then on. Served on a thread of its own until destroyed.

#include <QString>
#include <atomic>
#include <thread>

class SilentSessionBus {
 public:
  enum class Answers { Nothing, AuthenticationOnly };

  // The socket is made in `folder`; throws std::runtime_error when it cannot be.
  SilentSessionBus(const QString& folder, Answers answers);
  ~SilentSessionBus();
  SilentSessionBus(const SilentSessionBus&) = delete;
  SilentSessionBus& operator=(const SilentSessionBus&) = delete;

  // The bus's D-Bus address, for DBUS_SESSION_BUS_ADDRESS.
  QString Address() const { return address_; }
  // How many clients have connected so far.
  int Accepted() const { return accepted_; }

 private:
  void Serve();

  Answers answers_;
  QString address_;
  int listening_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> accepted_ = 0;
  std::thread thread_;
};
