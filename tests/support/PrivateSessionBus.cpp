/*
 * Runs a dbus-daemon as a child process, takes its address from its standard output and passes
 * that address to the tools it starts. One instance can also serve the whole process, through the
 * environment variable. Playerctl and NameHasOwner both go through Run, which keeps Qt's events
 * going while it waits.
 */
#include "support/PrivateSessionBus.h"

#include <signal.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <stdexcept>

PrivateSessionBus::PrivateSessionBus() {
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted()) throw std::runtime_error("dbus-daemon did not start");
  // Waits for a whole line, since the address may arrive in pieces. Ten silent seconds or the
  // daemon's end also leave the loop; if nothing was printed, the check below throws.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
  }
  address_ = QString::fromUtf8(daemon_.readLine().trimmed());
  if (address_.isEmpty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateSessionBus::~PrivateSessionBus() {
  Thaw();
  daemon_.kill();
  daemon_.waitForFinished();
}

PrivateSessionBus& PrivateSessionBus::OfThisProcess() {
  static std::unique_ptr<PrivateSessionBus> bus;
  if (!bus) {
    bus = std::make_unique<PrivateSessionBus>();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().toUtf8());
    // Runs as the application object is destroyed, so the daemon is ended then and not during
    // static destruction.
    qAddPostRoutine([] { bus.reset(); });
  }
  return *bus;
}

void PrivateSessionBus::Freeze() {
  ::kill(static_cast<pid_t>(daemon_.processId()), SIGSTOP);
  frozen_ = true;
}

void PrivateSessionBus::Thaw() {
  if (!frozen_) return;
  ::kill(static_cast<pid_t>(daemon_.processId()), SIGCONT);
  frozen_ = false;
}

QString PrivateSessionBus::Run(const QString& program, const QStringList& arguments) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  // Polls the state because waitForFinished would block this thread's events: a tool asking a
  // service that lives here would wait for a reply that could not come.
  if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10'000)) {
    tool.kill();
    tool.waitForFinished();
    return {};
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString PrivateSessionBus::Playerctl(const QStringList& arguments, const QString& player) const {
  return Run(QStringLiteral("playerctl"),
             QStringList{QStringLiteral("--player=") + player} + arguments);
}

// A failed run gives an empty string, which counts as no owner.
bool PrivateSessionBus::NameHasOwner(const QString& name) const {
  return Run(QStringLiteral("dbus-send"),
             {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
              QStringLiteral("--dest=org.freedesktop.DBus"),
              QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
              QStringLiteral("string:") + name})
      .endsWith(QStringLiteral("true"));
}
