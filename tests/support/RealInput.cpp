/*
 * Sends mouse and key input by running xdotool: the free functions block until it has ended, while
 * Presses::Start returns at once.
 */
#include "support/RealInput.h"

#include <stdexcept>

namespace {

// "Down Return" becomes "key --delay 60 Down Return"; a doubled space would add an empty key name.
QStringList KeyArguments(const QString& keys) {
  return QStringList{"key", "--delay", "60"} + keys.split(' ');
}

}  // namespace

void Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  // The 5 s cover the whole key sequence, its delays of 60 ms included.
  if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0)
    throw std::runtime_error("xdotool failed: " + arguments.join(' ').toStdString());
}

void Press(const QString& keys) { Xdotool(KeyArguments(keys)); }

void Presses::Start(const QString& keys) {
  xdotool_.start(QStringLiteral("xdotool"), KeyArguments(keys));
}

void DoubleClickAt(QPoint global) {
  Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
           "--repeat", "2", "--delay", "80", "1"});
}

void DoubleClickMiddleOf(const QWidget& widget) {
  DoubleClickAt(widget.mapToGlobal(widget.rect().center()));
}
