#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Player;

// Brings a live stream that breaks off back by itself: when the server closes, the connection
// drops or the data stops for a while, the same address is opened again, at once and then
// after longer and longer pauses, for as long as this lives. The last picture stays meanwhile.
// A stream that ends on its own, a file or a recorded programme, is left at its end.
class StreamReconnector : public QObject {
  Q_OBJECT

 public:
  explicit StreamReconnector(Player& player);

  // Whether the stream has broken off and not played again since.
  bool Reconnecting() const { return reconnecting_; }

 private:
  void Advanced();
  void Broken();
  void Reopen();

  Player& player_;
  QTimer nextAttempt_;
  QTimer stalled_;
  // How many attempts have failed since the stream last played steadily.
  int failures_ = 0;
  QElapsedTimer playingSince_;
  bool reconnecting_ = false;
};
