#pragma once

// The media layer's side of PlaybackProbe.h.

bool FastStartEnabled();
void NotifyFirstPicture();
