#include "playback/PlaybackGraph.h"

ComPtr<IGraphBuilder> GraphBuilder;
ComPtr<IMediaControl> MediaControl;
ComPtr<IVideoWindow> VideoWindow;

void ReleasePlaybackGraph() {
  MediaControl = nullptr;
  VideoWindow = nullptr;
  GraphBuilder = nullptr;
}
