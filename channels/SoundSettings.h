#pragma once

// The volume and the sound's being off, in a section of the channel file of their own: a file
// without it gives full volume with the sound on.

class TIniFile;

void LoadSoundSettings(const TIniFile& file);
void SaveSoundSettings(TIniFile& file);
