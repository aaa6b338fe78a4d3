#pragma once

// A session bus of the test's own (a dbus-daemon), started by the constructor and ended by the
// destructor; it can be made to stop answering, as a hung bus does. And the bus's own tools
// (dbus-send, playerctl) run against it while the caller's event loop goes on, so that a service
// of the test process answers them.

#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateSessionBus {
 public:
  // Throws std::runtime_error when the bus does not start.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // The bus's D-Bus address, for DBUS_SESSION_BUS_ADDRESS.
  QString Address() const { return address_; }
  // The test process's session bus, started on first use, before the code under test first
  // reaches for the session bus, and ended with the application object.
  static PrivateSessionBus& OfThisProcess();

  // The bus stops answering anything (SIGSTOP), and answers again (SIGCONT).
  void Freeze();
  void Thaw();

  // Runs `program` with `arguments` on this bus and returns what it printed, trimmed; empty
  // when it failed or took longer than 10 s. The event loop runs meanwhile.
  QString Run(const QString& program, const QStringList& arguments) const;
  // playerctl for the player `player`.
  QString Playerctl(const QStringList& arguments, const QString& player = "efir") const;
  // Whether the bus name has an owner.
  bool NameHasOwner(const QString& name) const;

 private:
  QProcess daemon_;
  QString address_;
  bool frozen_ = false;
};
