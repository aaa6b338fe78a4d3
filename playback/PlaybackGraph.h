#pragma once

#include "platform/com/ComPtr.h"
#include "platform/media/FilterGraph.h"

// The graph that plays the current channel: three references to the same graph, empty when
// nothing was chosen. Replaced by CreateGraph when another channel is chosen.
extern ComPtr<IGraphBuilder> GraphBuilder;
extern ComPtr<IMediaControl> MediaControl;
extern ComPtr<IVideoWindow> VideoWindow;

// Releases the three references (MediaControl, VideoWindow, GraphBuilder), ending the stream.
// Called by CreateGraph and at exit after the window is gone.
void ReleasePlaybackGraph();
