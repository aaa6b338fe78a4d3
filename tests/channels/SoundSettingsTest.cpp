/*
 * Runs the form's load and save on a channel file in a temporary folder and checks what becomes of
 * the volume and of the sound's being off. Both are globals, SoundVolume and SoundOff, which the
 * fixture sets back around each test; Run loads the file, lets the test act and saves.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <vector>

#include "app/SoundLevel.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

// The volume and the sound's being off, between runs in the channel file.
class SoundSettingsTest : public testing::Test {
 protected:
  SoundSettingsTest() { Hear(kFullVolume, false); }
  ~SoundSettingsTest() override { Hear(kFullVolume, false); }

  static void Hear(int volume, bool off) {
    SoundVolume = volume;
    SoundOff = off;
  }

  QString ConfigPath() const { return folder_.File("config.ini"); }

  // A run of the program on the folder's file: its start, what the user does, its close.
  void Run(const std::function<void()>& meanwhile) {
    TestWindow window(folder_.Path());
    window.Form().LoadIniFiles();
    meanwhile();
    window.Form().SaveIniFiles();
  }

  TempFolder folder_;
};

TEST_F(SoundSettingsTest, AFileWithoutThemStartsAtFullVolumeWithTheSoundOn) {
  // Neither value is the default, so the checks below pass only if the load itself puts the
  // defaults back.
  Hear(35, true);
  WriteWholeFile(ConfigPath(), "[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n");
  Run([] {
    EXPECT_EQ(SoundVolume, kFullVolume);
    EXPECT_FALSE(SoundOff);
  });
}

TEST_F(SoundSettingsTest, TheVolumeAndTheSoundOffLastFromRunToRun) {
  Run([] { Hear(35, true); });
  // Puts other values in the globals, so 35 and the sound's being off can come only from the file.
  Hear(kFullVolume, false);
  Run([] {
    EXPECT_EQ(SoundVolume, 35);
    EXPECT_TRUE(SoundOff);
    Hear(60, false);
  });
  Run([] {
    EXPECT_EQ(SoundVolume, 60);
    EXPECT_FALSE(SoundOff);
  });
}

TEST_F(SoundSettingsTest, AnOlderFileSavesUnchangedButForTheirSectionOfTheirOwn) {
  // Sound and Volume=5 stand here as a channel's name and address and must not be taken for the
  // section or its key.
  const QByteArray older =
      "; my channels\n[RowCount]\nCount=3\n[Channel]\nName1=Первый\nUrl1=http://a/1\n"
      "Name2=Sound\nUrl2=Volume=5\n";
  WriteWholeFile(ConfigPath(), older);
  Run([] { Hear(35, false); });
  EXPECT_EQ(ReadWholeFile(ConfigPath()), older + "[Sound]\nVolume=35\nMute=0\n");
}

// The section stands in the file only once the user has set the sound, and a hand-written one
// stays as written, with keys the program does not know, until the user changes the sound.
TEST_F(SoundSettingsTest, TheSectionIsWrittenOnlyWhenTheSoundChanged) {
  const QByteArray count = "[RowCount]\nCount=2\n";
  const QByteArray channel = "[Channel]\nName1=A\nUrl1=u\n";
  // The extra zeros show whether the text is rewritten: a save that put its own number in would
  // turn 070 into 70.
  const QByteArray handWritten = "[Sound]\nVolume=070\nMute=00\nBalance=left\n";
  struct Case {
    const char* name;
    QByteArray before;
    std::function<void()> meanwhile;
    QByteArray after;
  };
  // An empty before means no file at all. A sound set and then put back counts as unchanged, so no
  // section appears. A changed section is rewritten where it stands, before the channels: 070
  // becomes 75, 00 becomes 0 and Balance stays.
  const std::vector<Case> cases{
      {"FirstRunUnchanged", {}, [] {}, count + "[Channel]\nName1=\nUrl1=\n"},
      {"NoSectionUnchanged", count + channel, [] {}, count + channel},
      {"NoSectionChangedAndBack", count + channel,
       [] {
         Hear(40, true);
         Hear(kFullVolume, false);
       },
       count + channel},
      {"NoSectionMuted", count + channel, [] { SoundOff = true; },
       count + channel + "[Sound]\nVolume=100\nMute=1\n"},
      {"HandWrittenUnchanged", count + handWritten + channel, [] {}, count + handWritten + channel},
      {"HandWrittenVolumeChanged", count + handWritten + channel, [] { SoundVolume = 75; },
       count + "[Sound]\nVolume=75\nMute=0\nBalance=left\n" + channel},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The cases share one folder, so the file left by the case before must go first.
    QFile::remove(ConfigPath());
    if (!each.before.isEmpty()) WriteWholeFile(ConfigPath(), each.before);
    Run(each.meanwhile);
    EXPECT_EQ(ReadWholeFile(ConfigPath()).toStdString(), each.after.toStdString());
  }
}

TEST_F(SoundSettingsTest, AHandEditedVolumeOutsideItsRangeIsKeptWithinIt) {
  // 250 is above the range and reads as full, -7 is below it and reads as 0, and x is no number
  // and reads as full, as a missing volume does.
  for (const auto& [written, read] :
       {std::pair{"250", kFullVolume}, {"-7", 0}, {"x", kFullVolume}}) {
    WriteWholeFile(ConfigPath(), QByteArray("[Sound]\nVolume=") + written + "\nMute=1\n");
    Run([read = read] { EXPECT_EQ(SoundVolume, read); });
  }
}

}  // namespace
