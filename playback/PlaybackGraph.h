#pragma once

#include <memory>

#include "platform/com/ComPtr.h"
#include "platform/media/FilterGraph.h"
#include "playback/PlayingChannel.h"

// The graph that plays the current channel: three references to the same graph, empty when
// nothing was chosen. Replaced by CreateGraph when another channel is chosen.
extern ComPtr<IGraphBuilder> GraphBuilder;
extern ComPtr<IMediaControl> MediaControl;
extern ComPtr<IVideoWindow> VideoWindow;

// What the program does for the channel while its graph plays; made when it is run.
extern std::unique_ptr<PlayingChannel> ChannelCare;

// Ends what the program does for the playing channel, then releases the three references
// (MediaControl, VideoWindow, GraphBuilder), ending the stream. Called by CreateGraph and at
// exit after the window is gone.
void ReleasePlaybackGraph();
