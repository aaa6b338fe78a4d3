/*
 * Pairs left presses by comparing each with the one remembered before it, against the system's
 * double-click interval and distance.
 */
#include "platform/forms/DoubleClick.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

bool DoubleClick::SecondPress(const QMouseEvent& press) {
  const QStyleHints* hints = QGuiApplication::styleHints();
  const QPoint point = press.position().toPoint();
  const bool second =
      first_.has_value() &&
      press.timestamp() - first_->timestamp <
          static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
      (point - first_->point).manhattanLength() <= hints->mouseDoubleClickDistance();
  // A press that comes too late or too far away is kept as the possible first of the next pair.
  first_ = second ? std::nullopt : std::optional<Press>({press.timestamp(), point});
  return second;
}
