#pragma once

#include <array>

#include "platform/media/engine/PlayerOptions.h"

struct mpv_node;

// How a stream's pictures are decoded, with efir's profile. Slice threads hold back no picture,
// but a stream of one slice per picture (as most encoders send) decodes on one core; frame
// threads share any stream between cores, but each holds back one picture more before the
// first comes out (as many as there are cores: up to 0.6 s of a live stream). So
// slice threads serve the streams one core keeps up with easily, up to 1080p at 30 frames/s,
// and a few frame threads the larger ones.
using DecoderOptions = std::array<PlayerOption, 2>;

// The options for a stream with this track list (the engine's "track-list", as a node): by
// its first video track's size and frame rate.
// A list that is not one, or has no video track, gets slice threads.
DecoderOptions DecoderOptionsFor(const mpv_node& trackList);
