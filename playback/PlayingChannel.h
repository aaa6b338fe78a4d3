#pragma once

// What the program does for the channel that plays, as its graph tells what happens to the
// stream: a live channel that breaks off comes back by itself, and the desktop's screen saver
// is held off while the channel's picture moves on.

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/media/FilterGraph.h"
#include "playback/LiveChannelReturn.h"

class PlayingChannel {
 public:
  PlayingChannel();

  // One event of the playing graph (IMediaEventEx).
  void GraphEvent(LONG code, LONG_PTR param1);

 private:
  LiveChannelReturn liveReturn_;
  ScreenSaverInhibitor screenAwake_;
};
