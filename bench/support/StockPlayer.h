#pragma once

#include <QLocalSocket>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The stock player, the mpv command-line player, started with `arguments` (after its own
// "--no-config --no-terminal") and asked for its numbers through its JSON IPC socket. Throws
// std::runtime_error when it does not open the socket in time; ends with the object.
class StockPlayer {
 public:
  explicit StockPlayer(const QStringList& arguments);
  ~StockPlayer();
  StockPlayer(const StockPlayer&) = delete;
  StockPlayer& operator=(const StockPlayer&) = delete;

  qint64 Pid() const { return player_.processId(); }

  // One of its numeric properties; 0 when it gives none within 2 s.
  double Number(const char* property);

 private:
  QTemporaryDir folder_;
  QProcess player_;
  QLocalSocket socket_;
  int requests_ = 0;
};
