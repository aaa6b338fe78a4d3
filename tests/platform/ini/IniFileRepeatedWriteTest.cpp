/*
 * Checks that an update which writes the same key several times saves one line for it, in the
 * right place and with the last value. Each case stores a file, opens an update, runs its writes
 * and ends the update, and then the whole file is compared byte for byte. Hundreds of other keys
 * are written around the repeated ones in some cases, so a repeat has to be matched to a line far
 * from the latest write.
 */
#include <gtest/gtest.h>

#include <functional>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

// Runs of writes within an update that repeat a key: the file must come out as if each write
// had gone in on its own.
struct RepeatCase {
  const char* name;
  QByteArray stored;
  // Runs between BeginUpdate and UpdateFile, so a case calls neither itself.
  std::function<void(TIniFile&)> writes;
  QByteArray expected;
};

void PrintTo(const RepeatCase& repeat, std::ostream* out) { *out << repeat.name; }

class IniFileRepeatedWriteTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(IniFileRepeatedWriteTest, RepeatedKeysEndAsSingleWritesWould) {
  IniTestFile file;
  file.Write(GetParam().stored);
  TIniFile ini(file.Path());
  ini.BeginUpdate();
  GetParam().writes(ini);
  ini.UpdateFile();
  EXPECT_EQ(file.Bytes(), GetParam().expected);
}

// Many keys, among which the repeated ones stand.
void WriteMany(TIniFile& ini, int from, int to) {
  // Both ends are included, as in ManyLines, which builds the lines these writes should leave.
  for (int i = from; i <= to; ++i) ini.WriteString("S", "K" + QString::number(i), "v");
}

QByteArray ManyLines(int from, int to) {
  QByteArray lines;
  for (int i = from; i <= to; ++i) lines += "K" + QByteArray::number(i) + "=v\n";
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, IniFileRepeatedWriteTest,
    testing::Values(RepeatCase{"NewKeyTwiceKeepsItsFirstPlaceAndLastValue", "[S]\n",
                               [](TIniFile& ini) {
                                 ini.WriteString("S", "A", "1");
                                 WriteMany(ini, 1, 500);
                                 // Differs from the pending A in case alone, so it replaces that
                                 // value: the line stays ahead of K1 and keeps the spelling A.
                                 ini.WriteString("S", "a", "2");
                               },
                               "[S]\nA=2\n" + ManyLines(1, 500)},
                    RepeatCase{"StoredKeyKeepsItsSpellingAndPlace", "[S]\nName=old\n# note\n",
                               [](TIniFile& ini) {
                                 // New keys go after the section's last key and before what trails
                                 // it, which is why "# note" ends up below K500.
                                 WriteMany(ini, 1, 500);
                                 ini.WriteString("S", "NAME", "new");
                                 // K7 is not in the stored file, only pending in this update; its
                                 // new value must land between K6 and K8.
                                 ini.WriteString("S", "K7", "seven");
                               },
                               "[S]\nName=new\n" + ManyLines(1, 6) + "K7=seven\n" +
                                   ManyLines(8, 500) + "# note\n"},
                    RepeatCase{"FirstOfAHandEditedPairTakesTheWrite", "[S]\nK=1\nK=2\n",
                               [](TIniFile& ini) {
                                 WriteMany(ini, 1, 3);
                                 // The first K is the one a read returns, so it has to take the
                                 // write; the second keeps its 2.
                                 ini.WriteString("S", "K", "3");
                               },
                               "[S]\nK=3\nK=2\n" + ManyLines(1, 3)},
                    RepeatCase{"ReadBetweenWritesSeesTheLastValue", "",
                               [](TIniFile& ini) {
                                 ini.WriteString("S", "A", "1");
                                 ini.WriteString("S", "A", "2");
                                 // A read inside the update sees the pending value and does not
                                 // end the update: the writes after it are still saved. The stored
                                 // file is empty, so the section line is created too.
                                 EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
                                 ini.WriteString("S", "A", "3");
                                 ini.WriteString("S", "B", "4");
                               },
                               "[S]\nA=3\nB=4\n"},
                    RepeatCase{
                        "KeyRewrittenOftenLeavesOneLine", "[S]\nFirst=x\n",
                        [](TIniFile& ini) {
                          // Each pass writes 40 copies of one letter. The last has i = 19999, and
                          // 19999 % 26 = 5, so forty times "f" must remain, on a single line.
                          for (int i = 0; i < 20'000; ++i)
                            ini.WriteString("S", "Count", QString(40, QChar(u'a' + i % 26)));
                          ini.WriteString("S", "Last", "y");
                        },
                        "[S]\nFirst=x\nCount=" + QByteArray(40, 'a' + 19'999 % 26) + "\nLast=y\n"}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

}  // namespace
