#pragma once

// The channels a switch may go to next are kept ready, so that a double click on one, or a
// channel key in full screen, shows its picture at once. Once the playing channel's picture has
// moved on for a while (so that the switch to it is not slowed down), the channels just above
// and below it in the list (passing over rows without an address, round from the last row to the
// first). A viewer flipping with the channel keys gets more as soon as the picture comes: after
// a step up or down, the next channel that way and the one after it; after any key, the channel
// just left, for the way back. At most three besides the playing one, the way of travel first,
// as long as the provider allows the connections (ProviderLimits).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>

// How long the playing channel's picture moves on before its neighbours are made ready.
extern std::chrono::milliseconds NeighboursReadyAfter;

class ReadyNeighbours : public QObject {
  Q_OBJECT

 public:
  // At most this many channels are kept ready besides the playing one.
  static constexpr int kMostReady = 3;

  ReadyNeighbours();

  // The viewer came to the playing channel with a channel key, from the channel of
  // `leftAddress`: a step down (1) or up (-1) the list, or 0 for any other key. What that
  // asks for is kept ready as soon as the channel's picture moves on.
  void Arrived(int direction, const QString& leftAddress);
  // The playing channel's picture started, or stopped, moving on.
  void PictureMoving(bool moving);
  // The playing channel broke off: the connection to bring it back comes before any other.
  void Broken();

 private:
  void Steady();
  // The addresses to keep ready, the most wanted first.
  QStringList Wanted() const;
  void KeepReady(const QStringList& addresses);

  int direction_ = 0;
  QString left_;
  bool arrived_ = false;
  // The channel's picture has moved on.
  bool picture_ = false;
  bool steady_ = false;
  QTimer moving_;
};
