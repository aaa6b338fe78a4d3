#pragma once

// Holding the playing channel where it is, and going on from there. Live channels cannot be
// held yet: each of these says so, and the desktop's media controls stop the channel instead and
// play it again.

// Whether the playing channel is held.
bool ChannelPaused();
// Holds the playing channel; false when it cannot be.
bool PauseChannel();
// Plays the held channel on from where it was held; false when none is.
bool ResumeChannel();
