/*
 * Checks edits gathered in a TIniFile between BeginUpdate and UpdateFile. Until UpdateFile they
 * show in reads through the same object and leave the file's bytes alone; afterwards the bytes on
 * disk hold them. The tests compare the raw text of a temporary file, so key order and line format
 * count as well as values.
 */
#include <gtest/gtest.h>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

const QByteArray kStored = "[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n";

TEST(IniFileUpdateTest, NothingReachesTheFileBeforeUpdateFile) {
  IniTestFile file;
  file.Write(kStored);
  TIniFile ini(file.Path());
  ini.BeginUpdate();
  ini.WriteInteger("RowCount", "Count", 3);
  // The erase takes Url1 with it, so the section ends up with just the two keys written after it.
  ini.EraseSection("Channel");
  ini.WriteString("Channel", "Name1", "B");
  ini.WriteString("Channel", "Name2", "C");
  EXPECT_EQ(file.Bytes(), kStored);
  EXPECT_EQ(ini.ReadString("Channel", "Name2", ""), "C");
  EXPECT_EQ(ini.ReadString("Channel", "Url1", "none"), "none");
  ini.UpdateFile();
  EXPECT_EQ(file.Bytes(), "[RowCount]\nCount=3\n[Channel]\nName1=B\nName2=C\n");
}

TEST(IniFileUpdateTest, StartsFromTheFileAsItIsOnDiskNow) {
  IniTestFile file;
  file.Write(kStored);
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadInteger("RowCount", "Count", 0), 2);
  // The read above came before this outside change. An update that started from what that read saw
  // would drop [Another] on UpdateFile.
  file.Write(kStored + "[Another]\nKey=written meanwhile\n");
  ini.BeginUpdate();
  ini.WriteInteger("RowCount", "Count", 3);
  ini.UpdateFile();
  EXPECT_EQ(file.Bytes(),
            "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u\n"
            "[Another]\nKey=written meanwhile\n");
}

TEST(IniFileUpdateTest, AnUpdateNeverCommittedIsDropped) {
  IniTestFile file;
  file.Write(kStored);
  {
    // The inner scope destroys the object with its update still open, which must discard the erase
    // and not flush it.
    TIniFile ini(file.Path());
    ini.BeginUpdate();
    ini.EraseSection("Channel");
  }
  EXPECT_EQ(file.Bytes(), kStored);
  EXPECT_EQ(TIniFile(file.Path()).ReadString("Channel", "Name1", ""), "A");
}

// The save of the channel list: the count, the erase, then every name and address.
TEST(IniFileUpdateTest, SavesAndLoadsAManyChannelList) {
  constexpr int kChannels = 20000;
  IniTestFile file;
  file.Write(kStored);
  {
    TIniFile ini(file.Path());
    ini.BeginUpdate();
    ini.WriteInteger("RowCount", "Count", kChannels + 1);
    ini.EraseSection("Channel");
    for (int i = 1; i <= kChannels; ++i) {
      ini.WriteString("Channel", "Name" + QString::number(i), "Канал " + QString::number(i));
      ini.WriteString("Channel", "Url" + QString::number(i), "mms://h/" + QString::number(i));
    }
    ini.UpdateFile();
  }
  const TIniFile ini(file.Path());
  ASSERT_EQ(ini.ReadInteger("RowCount", "Count", 0), kChannels + 1);
  for (int i = 1; i <= kChannels; ++i) {
    ASSERT_EQ(ini.ReadString("Channel", "Name" + QString::number(i), ""),
              "Канал " + QString::number(i));
    ASSERT_EQ(ini.ReadString("Channel", "Url" + QString::number(i), ""),
              "mms://h/" + QString::number(i));
  }
  // Two keys for each of 20000 channels make 40000 lines. A higher count would betray leftover or
  // duplicate keys, which the lookups above cannot notice.
  EXPECT_EQ(KeyLines(ini, "Channel").size(), 2 * kChannels);
}

}  // namespace
