#pragma once

// What the program does for the channel that plays, as its graph tells what happens to the
// stream: a live channel that breaks off comes back by itself, the desktop's screen saver is
// held off while the channel's picture moves on, and the channels next to it are kept ready.

#include <QString>

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/media/FilterGraph.h"
#include "playback/LiveChannelReturn.h"
#include "playback/ReadyNeighbours.h"

class PlayingChannel {
 public:
  PlayingChannel();

  // One event of the playing graph (IMediaEventEx).
  void GraphEvent(LONG code, LONG_PTR param1);
  // The viewer came to this channel with a channel key (ReadyNeighbours::Arrived).
  void Arrived(int direction, const QString& leftAddress) {
    neighbours_.Arrived(direction, leftAddress);
  }

 private:
  LiveChannelReturn liveReturn_;
  ScreenSaverInhibitor screenAwake_;
  ReadyNeighbours neighbours_;
};
