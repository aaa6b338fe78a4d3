/*
 * Gives RecordingFileName a channel name, a start time and a folder, and compares the whole file
 * name. Each test has its own temporary folder, so a name is taken only if the test wrote that
 * file.
 */
#include <gtest/gtest.h>

#include "app/RecordingFile.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

// A recording's file is named after its channel, whose name is outside input.

namespace {

// The 59 seconds are dropped, not rounded: the names say 09-05.
const QDateTime kStart(QDate(2027, 1, 3), QTime(9, 5, 59));

TEST(RecordingFileTest, TheChannelsNameIsMadeSafeForAnyFileSystem) {
  const TempFolder folder;
  struct Case {
    QString channel;
    QString file;
  };
  // Leading dots go and each forbidden character becomes one "_", so "../../etc/passwd" gives
  // "_.._etc_passwd". A name with nothing left becomes "Канал"; 200 letters are cut to 80.
  for (const Case& each : {
           Case{"Первый канал", "Первый канал 2027-01-03 09-05.ts"},
           {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j 2027-01-03 09-05.ts"},
           {"../../etc/passwd", "_.._etc_passwd 2027-01-03 09-05.ts"},
           {"...hidden", "hidden 2027-01-03 09-05.ts"},
           {QString("bell\athe\nline\u202Eend"), "bell_the_line_end 2027-01-03 09-05.ts"},
           {"  .  ", "Канал 2027-01-03 09-05.ts"},
           {"", "Канал 2027-01-03 09-05.ts"},
           {QString(200, u'Ж'), QString(80, u'Ж') + " 2027-01-03 09-05.ts"},
       }) {
    EXPECT_EQ(RecordingFileName(each.channel, kStart, folder.Path()), each.file)
        << each.channel.toStdString();
  }
}

// The plain name and "(2)" are taken, so "(3)" is next.
TEST(RecordingFileTest, ASecondRecordingInTheSameMinuteGetsANumber) {
  const TempFolder folder;
  WriteWholeFile(folder.File("ТВ 2027-01-03 09-05.ts"), "");
  WriteWholeFile(folder.File("ТВ 2027-01-03 09-05 (2).ts"), "");
  EXPECT_EQ(RecordingFileName("ТВ", kStart, folder.Path()), "ТВ 2027-01-03 09-05 (3).ts");
}

}  // namespace
