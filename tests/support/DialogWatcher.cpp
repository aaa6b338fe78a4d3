/*
 * Looks for an active modal dialog on every timer tick, records what it shows, then passes it to
 * the next queued answer or sends Escape.
 */
#include "DialogWatcher.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

DialogWatcher::DialogWatcher() {
  connect(&timer_, &QTimer::timeout, this, &DialogWatcher::Poll);
  timer_.start(10);
}

void DialogWatcher::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr || dialog == current_) return;
  current_ = dialog;
  Seen seen{dialog->windowTitle(), {}, false};
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) seen.hadIcon = true;
    if (!label->text().isEmpty()) seen.texts << label->text();
  }
  seen_ << seen;
  if (answers_.isEmpty()) {
    QTest::keyClick(dialog, Qt::Key_Escape);
  } else {
    answers_.takeFirst()(dialog);
  }
  // A dialog still open after its answer is recorded and handled again at a later tick.
  current_ = nullptr;
}
