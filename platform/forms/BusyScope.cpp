#include "platform/forms/BusyScope.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

int depth = 0;
QList<QPointer<QWidget>> deferredCloses;

}  // namespace

BusyScope::BusyScope() {
  if (depth++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope() {
  if (--depth > 0) return;
  QApplication::restoreOverrideCursor();
  for (const QPointer<QWidget>& window : std::exchange(deferredCloses, {})) {
    QMetaObject::invokeMethod(
        qApp,
        [window] {
          if (window) window->close();
        },
        Qt::QueuedConnection);
  }
}

void BusyScope::ProcessEvents(int maxMilliseconds) {
  // The timer ends the wait when nothing else happens in time.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::max(maxMilliseconds, 0));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::WaitForMoreEvents);
}

bool BusyScope::Active() { return depth > 0; }

void BusyScope::DeferClose(QWidget* window) {
  if (!deferredCloses.contains(window)) deferredCloses.append(window);
}
