#pragma once

// What the user hears: the volume in percent of full (0 to 100) and whether the sound is off.
// Kept from channel to channel, and in the channel file from run to run.
constexpr int kFullVolume = 100;
extern int SoundVolume;
extern bool SoundOff;
