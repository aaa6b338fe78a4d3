#pragma once

// What the program does for the channel that plays, as its graph tells what happens to the
// stream: a live channel that breaks off comes back by itself, the desktop's screen saver is
// held off while the channel's picture moves on, and the channels next to it are kept ready.

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/media/FilterGraph.h"
#include "playback/LiveChannelReturn.h"
#include "playback/ReadyNeighbours.h"

class PlayingChannel {
 public:
  // For the channel chosen on list row `playingRow`.
  explicit PlayingChannel(int playingRow);

  // One event of the playing graph (IMediaEventEx).
  void GraphEvent(LONG code, LONG_PTR param1);

 private:
  LiveChannelReturn liveReturn_;
  ScreenSaverInhibitor screenAwake_;
  ReadyNeighbours neighbours_;
};
