/*
 * Runs an Xvfb server for the object's lifetime and takes the display's name from the number the
 * server prints. A server that fails to start leaves the name empty instead of throwing.
 */
#include "PrivateDisplay.h"

#include <QDeadlineTimer>

PrivateDisplay::PrivateDisplay() {
  // -displayfd 1: the server picks a free display and writes its number once it takes clients.
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
  const QDeadlineTimer deadline(30'000);
  // Waits for a whole line, since the number could arrive in pieces, and gives up early if the
  // server ends.
  while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
         !deadline.hasExpired())
    server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  const QByteArray number = server_.readLine().trimmed();
  if (!number.isEmpty()) name_ = QLatin1Char(':') + QString::fromLatin1(number);
}

PrivateDisplay::~PrivateDisplay() { End(); }

void PrivateDisplay::End() {
  if (server_.state() == QProcess::NotRunning) return;
  // Asked to end first, so that the server can remove its lock file and socket; killed only after
  // 10 s.
  server_.terminate();
  if (!server_.waitForFinished(10'000)) {
    server_.kill();
    server_.waitForFinished();
  }
}
