/*
 * Starts mpv with its IPC socket in a temporary folder, then reads each property by writing one
 * JSON line and waiting for the answer that carries the same number.
 */
#include "StockPlayer.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "EventLoopWaits.h"

StockPlayer::StockPlayer(const QStringList& arguments) {
  const QString socketPath = folder_.filePath("mpv.socket");
  player_.setProgram("mpv");
  player_.setArguments(
      QStringList{"--no-config", "--no-terminal", "--input-ipc-server=" + socketPath} + arguments);
  player_.start();
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    // mpv creates the socket some time after starting, so early attempts fail and are repeated.
    socket_.connectToServer(socketPath);
    if (socket_.waitForConnected(200)) return;
    RunEventLoop(50);
  }
  throw std::runtime_error("the stock player did not open its IPC socket");
}

StockPlayer::~StockPlayer() {
  player_.terminate();
  if (!player_.waitForFinished(5000)) player_.kill();
  player_.waitForFinished();
}

double StockPlayer::Number(const char* property) {
  const int request = ++requests_;
  const QJsonObject command{{"command", QJsonArray{"get_property", property}},
                            {"request_id", request}};
  socket_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
  socket_.flush();
  const QDeadlineTimer deadline(2000);
  while (!deadline.hasExpired()) {
    if (!socket_.canReadLine() && !socket_.waitForReadyRead(100)) continue;
    while (socket_.canReadLine()) {
      const QJsonObject answer = QJsonDocument::fromJson(socket_.readLine()).object();
      // Event lines without a request_id read as 0 and never match, as numbers start at 1; a late
      // answer to request 3 is skipped while 4 is awaited.
      if (answer.value("request_id").toInt() == request) return answer.value("data").toDouble();
    }
  }
  return 0;
}
