/*
 * Puts a D-Bus object under the desktop's screen-saver name on a bus that belongs to the test
 * process. UsePrivateSessionBus() starts the daemon, reads its address from standard output and
 * publishes it through the environment, from which the service then connects. Calls from the code
 * under test reach the recorder on the service's thread, while Calls() and Held() ask the recorder
 * directly from the caller's thread.
 */
#include "support/ScreenSaverService.h"

#include "support/ScreenSaverRecorder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <stdexcept>

namespace {

const QString kConnectionName = QStringLiteral("efir-test-screensaver");
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

std::unique_ptr<QProcess> bus;

void StopBus() {
  bus->kill();
  bus->waitForFinished();
  bus.reset();
}

}  // namespace

void UsePrivateSessionBus() {
  if (bus) return;
  auto daemon = std::make_unique<QProcess>();
  daemon->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon->waitForStarted() || !daemon->waitForReadyRead(10'000))
    throw std::runtime_error("dbus-daemon did not start");
  // Output can arrive in pieces, so the wait goes on until a newline is there, or until 10 seconds
  // pass without more output.
  while (!daemon->canReadLine() && daemon->waitForReadyRead(10'000)) {
  }
  const QByteArray address = daemon->readLine().trimmed();
  if (address.isEmpty()) throw std::runtime_error("dbus-daemon gave no address");
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  bus = std::move(daemon);
  qAddPostRoutine(StopBus);
}

void UseNoSessionBus() {
  // An address where nothing listens: without the variable, the bus library would look for a
  // bus of the X session, and might start one.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/efir-test-bus");
}

ScreenSaverService::ScreenSaverService(Answers answers)
    : recorder_(std::make_unique<ScreenSaverRecorder>(answers == Answers::Always)) {
  UsePrivateSessionBus();
  // Qt runs the slots in the thread the object lives in, so calls are handled even while the
  // test's own thread is blocked.
  recorder_->moveToThread(&thread_);
  thread_.start();
  QDBusConnection connection = QDBusConnection::connectToBus(
      QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), kConnectionName);
  if (!connection.registerObject(kPath, recorder_.get(), QDBusConnection::ExportAllSlots) ||
      !connection.registerService(kService)) {
    thread_.quit();
    thread_.wait();
    throw std::runtime_error("the screen-saver stand-in could not take its name on the bus");
  }
}

ScreenSaverService::~ScreenSaverService() {
  {
    // This handle must go before disconnectFromBus(): Qt closes a named connection only once no
    // QDBusConnection refers to it.
    QDBusConnection connection(kConnectionName);
    connection.unregisterService(kService);
    connection.unregisterObject(kPath);
  }
  QDBusConnection::disconnectFromBus(kConnectionName);
  thread_.quit();
  thread_.wait();
}

QStringList ScreenSaverService::Calls() const { return recorder_->Calls(); }

int ScreenSaverService::Held() const { return recorder_->Held(); }
