#include "app/ChannelPause.h"

bool ChannelPaused() { return false; }

bool PauseChannel() { return false; }

bool ResumeChannel() { return false; }
