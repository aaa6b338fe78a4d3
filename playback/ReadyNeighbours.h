#pragma once

// The channels just above and below the playing one in the list (passing over rows without an
// address, round from the last row to the first) are kept ready, so that a double click on
// either, or a channel key in full screen, shows its picture at once: once the playing channel's
// picture has moved on for a while, so that the switch to it is not slowed down, and as long as the
// provider allows the connections (ProviderLimits).

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>

// How long the playing channel's picture moves on before its neighbours are made ready.
extern std::chrono::milliseconds NeighboursReadyAfter;

class ReadyNeighbours : public QObject {
  Q_OBJECT

 public:
  // For the channel chosen on list row `playingRow`.
  explicit ReadyNeighbours(int playingRow);

  // The playing channel's picture started, or stopped, moving on.
  void PictureMoving(bool moving);
  // The playing channel broke off: the connection to bring it back comes before any other.
  void Broken();

 private:
  void KeepNeighboursReady();
  void KeepReady(const QStringList& addresses);

  int playingRow_;
  QTimer steady_;
};
