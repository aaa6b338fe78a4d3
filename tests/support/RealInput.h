#pragma once

// The user's mouse and keyboard, through the X server as real input, and the windows they
// bring up: for the tests that press keys in full screen under a window manager.

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

// Runs xdotool with `arguments`; throws when it fails or takes over 5 s.
void Xdotool(const QStringList& arguments);

// Keys by their X names ("Down Down Return"), one after the other.
void Press(const QString& keys);

// The same, while the caller's event loop runs: each key reaches the window as it is pressed.
class Presses {
 public:
  void Start(const QString& keys);
  ~Presses() { xdotool_.waitForFinished(5000); }

 private:
  QProcess xdotool_;
};

void DoubleClickAt(QPoint global);

// A double click in the middle of `widget`, as the user takes the picture full screen.
void DoubleClickMiddleOf(const QWidget& widget);

// The program's top-level window of the given kind; nullptr while there is none.
template <typename Widget>
const Widget* TopLevel() {
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (const auto* found = qobject_cast<const Widget*>(window)) return found;
  }
  return nullptr;
}
