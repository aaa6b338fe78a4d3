#pragma once

// The playing graph's pausing, going back and recording. Null, and nothing happens, while no
// graph plays.

#include "platform/com/ComPtr.h"
#include "platform/media/TimeShift.h"

ComPtr<ITimeShift> PlayingTimeShift();

// Pauses the playing channel, or plays it on from where it stood; false when it cannot be
// paused (nothing plays, or nothing of it is kept).
bool PausePlayback();
bool ResumePlayback();
