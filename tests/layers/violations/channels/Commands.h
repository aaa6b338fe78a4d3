#pragma once

#include "app/TForm1.h"
#include "channels/list/Rows.h"
#include "playback/PlaybackGraph.h"
