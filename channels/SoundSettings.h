#pragma once

// The volume and the sound's being off, in a section of the channel file of their own: a file
// without it gives full volume with the sound on. The save writes the section only when the
// volume or the sound's being off differs from what the load read, and leaves it as it stands
// otherwise.

class TIniFile;

void LoadSoundSettings(const TIniFile& file);
void SaveSoundSettings(TIniFile& file);
