#pragma once

#include "../../playback/PlaybackGraph.h"
