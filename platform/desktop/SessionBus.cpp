#include "platform/desktop/SessionBus.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum class Connection { NotTried, Connecting, Connected, Absent };

struct Use {
  QPointer<QObject> context;
  std::function<void(QDBusConnection& bus)> use;
};

// Touched on the GUI thread only.
Connection connection = Connection::NotTried;
std::optional<QDBusConnection> bus;
std::vector<Use> waiting;

// Guards `ending`, which is set once the application has begun to end: from then on the
// connecting thread posts nothing to the GUI thread.
std::mutex mutex;
bool ending = false;

void StopPosting() {
  const std::lock_guard lock(mutex);
  ending = true;
}

void Connected(const QDBusConnection& connected) {
  connection = connected.isConnected() ? Connection::Connected : Connection::Absent;
  std::vector<Use> uses = std::exchange(waiting, {});
  if (connection == Connection::Absent) return;
  bus = connected;
  for (Use& each : uses) {
    if (each.context) each.use(*bus);
  }
}

void ConnectAway() {
  connection = Connection::Connecting;
  qAddPostRoutine(StopPosting);
  // The application's end waits for the pool's threads, so this one is never cut off.
  QThreadPool::globalInstance()->start([] {
    const QDBusConnection connected = QDBusConnection::sessionBus();
    const std::lock_guard lock(mutex);
    if (ending) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [connected] { Connected(connected); }, Qt::QueuedConnection);
  });
}

}  // namespace

void WithSessionBus(QObject* context, std::function<void(QDBusConnection& bus)> use) {
  switch (connection) {
    case Connection::Connected:
      use(*bus);
      return;
    case Connection::Absent:
      return;
    case Connection::NotTried:
      ConnectAway();
      break;
    case Connection::Connecting:
      break;
  }
  waiting.push_back({context, std::move(use)});
}
