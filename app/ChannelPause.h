#pragma once

// Holding the playing channel where it is, and going on from there, as Space does in full
// screen: within what the engine keeps of it. A channel of which nothing is kept cannot be held;
// the desktop's media controls stop it instead and play it again.

// Whether the playing channel is held.
bool ChannelPaused();
// Holds the playing channel; false when it cannot be.
bool PauseChannel();
// Plays the held channel on from where it was held; false when none is.
bool ResumeChannel();
