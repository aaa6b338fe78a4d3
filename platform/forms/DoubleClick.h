#pragma once

#include <QPoint>
#include <optional>

class QMouseEvent;

// Tells the second press of a double click the way the system tells it: soon enough after the
// first, and close enough to it. The window system does not always mark it itself.
class DoubleClick {
 public:
  // Whether this left press completes a double click; a third press starts a new pair.
  bool SecondPress(const QMouseEvent& press);
  // Forgets the first press, as when the system has reported the double click itself.
  void Reset() { first_.reset(); }

 private:
  struct Press {
    quint64 timestamp;
    QPoint point;
  };
  std::optional<Press> first_;
};
