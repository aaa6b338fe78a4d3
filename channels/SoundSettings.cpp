/*
 * Copies the program's volume and mute state between memory and the channel file's own section,
 * storing the mute as 0 or 1.
 */
#include "channels/SoundSettings.h"

#include <algorithm>

#include "app/SoundLevel.h"
#include "platform/ini/IniFile.h"

namespace {

const QString kSoundSection = QStringLiteral("Sound");
const QString kVolumeKey = QStringLiteral("Volume");
const QString kMuteKey = QStringLiteral("Mute");

}  // namespace

void LoadSoundSettings(const TIniFile& file) {
  // A negative stored volume loads as 0, and one above kFullVolume loads as kFullVolume.
  SoundVolume =
      std::clamp(file.ReadInteger(kSoundSection, kVolumeKey, kFullVolume), 0, kFullVolume);
  SoundOff = file.ReadInteger(kSoundSection, kMuteKey, 0) != 0;
}

void SaveSoundSettings(TIniFile& file) {
  file.WriteInteger(kSoundSection, kVolumeKey, SoundVolume);
  file.WriteInteger(kSoundSection, kMuteKey, SoundOff ? 1 : 0);
}
