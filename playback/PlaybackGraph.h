#pragma once

// The graph that plays the current channel. Released by CreateGraph when another channel is
// chosen, and at exit after the window is gone.
void ReleasePlaybackGraph();
