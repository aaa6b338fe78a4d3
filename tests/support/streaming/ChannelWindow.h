#pragma once

// The zap benchmark's older name for the playback window, kept until the benchmark moves to
// PlaybackWindow.
#include "support/streaming/PlaybackWindow.h"

using ChannelWindow = PlaybackWindow;
