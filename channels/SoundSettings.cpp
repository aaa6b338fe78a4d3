#include "channels/SoundSettings.h"

#include <algorithm>

#include "app/SoundLevel.h"
#include "platform/ini/IniFile.h"

namespace {

const QString kSoundSection = QStringLiteral("Sound");
const QString kVolumeKey = QStringLiteral("Volume");
const QString kMuteKey = QStringLiteral("Mute");

struct SoundLevelRead {
  int volume = kFullVolume;
  bool off = false;
};

// What the start read, so that a save leaves a section the user never changed as it stands:
// absent from a file that had none, and hand-written as it was written.
SoundLevelRead soundAtStart;

}  // namespace

void LoadSoundSettings(const TIniFile& file) {
  soundAtStart.volume =
      std::clamp(file.ReadInteger(kSoundSection, kVolumeKey, kFullVolume), 0, kFullVolume);
  soundAtStart.off = file.ReadInteger(kSoundSection, kMuteKey, 0) != 0;
  SoundVolume = soundAtStart.volume;
  SoundOff = soundAtStart.off;
}

void SaveSoundSettings(TIniFile& file) {
  if (SoundVolume == soundAtStart.volume && SoundOff == soundAtStart.off) return;
  file.WriteInteger(kSoundSection, kVolumeKey, SoundVolume);
  file.WriteInteger(kSoundSection, kMuteKey, SoundOff ? 1 : 0);
}
