/*
 * Turns the playing channel's events into one list of addresses to keep ready. Arrived and
 * PictureMoving ask for the viewer's likely next steps once there is a picture, Steady adds the
 * list neighbours when the one-shot timer runs out, and Broken empties the list. Each request
 * replaces the one before, so Wanted builds the whole list anew.
 */
#include "playback/ReadyNeighbours.h"

#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "channels/list/ChannelRows.h"
#include "playback/PlayingRow.h"
#include "playback/ProviderLimits.h"

using namespace std::chrono_literals;

std::chrono::milliseconds NeighboursReadyAfter = 2s;

ReadyNeighbours::ReadyNeighbours() {
  moving_.setSingleShot(true);
  connect(&moving_, &QTimer::timeout, this, &ReadyNeighbours::Steady);
}

void ReadyNeighbours::Arrived(int direction, const QString& leftAddress) {
  direction_ = direction;
  left_ = leftAddress;
  arrived_ = true;
  if (picture_) KeepReady(Wanted());
}

void ReadyNeighbours::PictureMoving(bool moving) {
  // A channel passed over before its picture came needs none kept ready.
  if (moving && !picture_ && arrived_) KeepReady(Wanted());
  picture_ = picture_ || moving;
  if (!moving) {
    moving_.stop();
  } else if (!moving_.isActive() && !steady_) {
    moving_.start(NeighboursReadyAfter);
  }
}

void ReadyNeighbours::Broken() {
  moving_.stop();
  // Lets the timer start again when the picture is back; while this is set, PictureMoving never
  // starts it.
  steady_ = false;
  KeepReady({});
}

void ReadyNeighbours::Steady() {
  steady_ = true;
  KeepReady(Wanted());
}

QStringList ReadyNeighbours::Wanted() const {
  const int row = PlayingRow();
  if (row == 0) return {};
  const TValueListEditor& list = *Form1->ValueListEditor1;
  QStringList wanted;
  if (direction_ != 0) {
    const int ahead = ChannelRowAfter(list, row, direction_);
    wanted << list.Cells(1, ahead) << list.Cells(1, ChannelRowAfter(list, ahead, direction_));
  }
  wanted << left_;
  // The channels a switch up or down the list goes to, on a TV remote's keys too.
  if (steady_) {
    for (const int direction : {-1, 1})
      wanted << list.Cells(1, ChannelRowAfter(list, row, direction));
  }
  // The first of equal addresses stays, which keeps the order of preference. On row 5 after a step
  // down from row 4, rows 6, 7, 4 and then 4, 6 become 6, 7, 4.
  wanted.removeDuplicates();
  wanted.removeAll(CurrentChannelUrl);
  wanted.removeAll(QString());
  return wanted.mid(0, kMostReady);
}

void ReadyNeighbours::KeepReady(const QStringList& addresses) { KeepAllowedReady(addresses); }
