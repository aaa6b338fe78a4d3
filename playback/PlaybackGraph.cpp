/*
 * Holds the shared references to the playing graph and ends the channel's care before dropping
 * them.
 */
#include "playback/PlaybackGraph.h"

ComPtr<IGraphBuilder> GraphBuilder;
ComPtr<IMediaControl> MediaControl;
ComPtr<IVideoWindow> VideoWindow;
std::unique_ptr<PlayingChannel> ChannelCare;

void ReleasePlaybackGraph() {
  ChannelCare.reset();
  MediaControl = nullptr;
  VideoWindow = nullptr;
  GraphBuilder = nullptr;
}
