#include "platform/forms/BusyScope.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Events that start something the user does. Releases pass, so that a press made before the
// wait (the double click that started it) ends as usual.
bool StartsUserAction(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The platform would hold back close requests together with the user's input until the wait is
// over, and a box opened right after it would then drop them; so the wait takes every event and
// this filter drops the input instead.
QPointer<QObject> keysPassedTo;

class UserInputBlock : public QObject {
 public:
  UserInputBlock() { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && keysPassedTo && watched == keysPassedTo) return false;
    return StartsUserAction(event->type());
  }
};

int depth = 0;
std::unique_ptr<UserInputBlock> inputBlock;
std::vector<std::function<void()>> heldActions;
QList<QPointer<QWidget>> deferredCloses;

}  // namespace

BusyScope::BusyScope() {
  if (depth++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  inputBlock = std::make_unique<UserInputBlock>();
}

BusyScope::~BusyScope() {
  if (--depth > 0) return;
  inputBlock.reset();
  QApplication::restoreOverrideCursor();
  deferredCloses.clear();
  for (std::function<void()>& action : std::exchange(heldActions, {}))
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

void BusyScope::ProcessEvents(int maxMilliseconds) {
  // The timer ends the wait when nothing else happens in time.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::max(maxMilliseconds, 0));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool BusyScope::ProcessEventsUnlessClosing(int maxMilliseconds) {
  if (CloseWaiting()) return false;
  ProcessEvents(maxMilliseconds);
  return !CloseWaiting();
}

bool BusyScope::Active() { return depth > 0; }

bool BusyScope::CloseWaiting() { return !heldActions.empty(); }

void BusyScope::AfterWait(std::function<void()> action) {
  heldActions.push_back(std::move(action));
}

void BusyScope::DeferClose(QWidget* window) {
  if (deferredCloses.contains(window)) return;
  deferredCloses.append(window);
  AfterWait([window = QPointer<QWidget>(window)] {
    if (window) window->close();
  });
}

void BusyScope::PassKeysTo(QObject* receiver) { keysPassedTo = receiver; }
