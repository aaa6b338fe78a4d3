/*
 * Defines the shared sound state, which starts at full volume, switched on.
 */
#include "app/SoundLevel.h"

int SoundVolume = kFullVolume;
bool SoundOff = false;
