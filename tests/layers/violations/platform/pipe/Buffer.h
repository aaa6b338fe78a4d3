#pragma once

#include "platform/streams/M3uPlaylist.h"
#include "platform/ts/TsStartPoint.h"
