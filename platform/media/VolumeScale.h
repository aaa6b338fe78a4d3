#pragma once

// The graph's volume (hundredths of a decibel, kSilentVolume to 0) against a share of full
// volume in percent (0 to 100) on the player engine's scale, whose gain grows with the cube of
// the share, so that equal steps of it sound like equal steps.

#include "platform/media/FilterGraph.h"

LONG VolumeOfPercent(double percent);
double PercentOfVolume(LONG volume);
