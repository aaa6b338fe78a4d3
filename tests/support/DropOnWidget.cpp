/*
 * Sends a widget the drag-and-drop event sequence synchronously, stopping after the enter event if
 * the widget refuses it.
 */
#include "support/DropOnWidget.h"

#include <QApplication>
#include <QDropEvent>
#include <QWidget>

bool DragAndDrop(QWidget* target, const QMimeData& data) {
  const QPoint point = target->rect().center();
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  // Runs the queued calls now, so work that a drop handler deferred is done before the caller
  // checks results.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return drop.isAccepted();
}
