/*
 * Pins how stored bytes become values: the encoding is worked out, lines are split into sections
 * and keys, and lookups ignore case and fall back to the caller's default. The tests write a
 * temporary file, open a store on it and read back. The order matters, because a store keeps the
 * content of its first read until it writes, so a file changed later is not seen through it.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringEncoder>
#include <optional>
#include <ostream>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

// Passed as the default so that an absent key can be told from one stored with an empty value.
const QString kMissing = "<default>";

struct LineCase {
  const char* line;  // UTF-8, inside section [S]
  // nullopt means the line defines no key and the read gives the default; an empty string means
  // the key is there without a value.
  std::optional<const char*> value;
};

void PrintTo(const LineCase& lineCase, std::ostream* out) { *out << lineCase.line; }

// Blanks around key and value go first, then at most one pair of quotes: K=""v"" gives "v" with
// its inner quotes kept, and a lone quote is no pair, so it stays.
const LineCase kLineCases[] = {
    {"K=v", "v"},
    {"k=v", "v"},
    {"  K  =  v  ", "v"},
    {"K=\t v w \t", "v w"},
    {"K=", ""},
    {"K=a=b=c", "a=b=c"},
    {"K=v ; not a comment", "v ; not a comment"},
    // One pair of enclosing quotes goes, after the blanks.
    {"K=\"v\"", "v"},
    {"K=  \" v \"  ", " v "},
    {"K=\"\"", ""},
    {"K=\"", "\""},
    {"K=\"\"v\"\"", "\"v\""},
    {"K=\"v", "\"v"},
    {"K=v\"", "v\""},
    // Not keys.
    {";K=v", std::nullopt},
    {"  # K=v", std::nullopt},
    {"K v", std::nullopt},
    {"=v", std::nullopt},
};

class IniFileReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(IniFileReadLineTest, ReadsTheValueOfTheLine) {
  IniTestFile file;
  file.Write(QByteArray("[S]\n") + GetParam().line + "\n");
  const TIniFile ini(file.Path());
  const QString expected = GetParam().value ? QString::fromUtf8(*GetParam().value) : kMissing;
  // Asks in lower case for what the file spells [S] and K, so each line of the table is also
  // matched without regard to case.
  EXPECT_EQ(ini.ReadString("s", "k", kMissing), expected);
}

// No name generator is given: the lines hold characters that googletest does not allow in test
// names, so the cases are numbered.
INSTANTIATE_TEST_SUITE_P(Table, IniFileReadLineTest, testing::ValuesIn(kLineCases));

TEST(IniFileReadTest, FindsSectionsAndKeysWhateverTheirCase) {
  IniTestFile file;
  file.Write("[ RowCount ]\nCount=3\n[Каналы]\nИмя1=Первый\n");
  const TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadInteger("rowcount", "COUNT", 0), 3);
  EXPECT_EQ(ini.ReadString("КАНАЛЫ", "имя1", kMissing), "Первый");
  // Count exists, but under [RowCount]; a key must not be found through another section.
  EXPECT_EQ(ini.ReadString("Count", "Count", kMissing), kMissing);
}

TEST(IniFileReadTest, TheFirstOfDuplicateSectionsAndKeysWins) {
  IniTestFile file;
  // [A] and [a] are one section in two pieces: i is found in the second piece, while its k=third
  // loses to k=first.
  file.Write("[A]\nk=first\nK=second\nj=\n[B]\nk=other\n[a]\nk=third\ni=fourth\n");
  const TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("A", "k", kMissing), "first");
  EXPECT_EQ(ini.ReadString("A", "i", kMissing), "fourth");
  // Every line is walked; the load keeps the first of each key itself.
  EXPECT_EQ(KeyLines(ini, "a"), QStringList({"k", "K", "j", "k", "i"}));
}

TEST(IniFileReadTest, ForEachKeyGivesTheKeysAndValuesInFileOrder) {
  IniTestFile file;
  file.Write("[Channel]\nName2=B\n; note\nUrl2=v\nName1=A\nno key here\n\nUrl1=u\n[Other]\nX=1\n");
  const TIniFile ini(file.Path());
  QStringList visited;
  ini.ForEachKey("channel", [&](QStringView key, QStringView value) {
    visited.append(key.toString() + "=" + value.toString());
  });
  // The comment, the line without "=" and the blank line are passed over, and the walk does not
  // run on into [Other].
  EXPECT_EQ(visited, QStringList({"Name2=B", "Url2=v", "Name1=A", "Url1=u"}));
  EXPECT_TRUE(KeyLines(ini, "Missing").isEmpty());
}

TEST(IniFileReadTest, MissingFileSectionOrKeyGiveTheDefaults) {
  IniTestFile file;
  const TIniFile missingFile(file.Path());
  EXPECT_EQ(missingFile.ReadInteger("RowCount", "Count", 0), 0);
  EXPECT_EQ(missingFile.ReadString("Channel", "Name1", kMissing), kMissing);
  EXPECT_TRUE(KeyLines(missingFile, "Channel").isEmpty());
  // Reading a missing file must not create it.
  EXPECT_FALSE(QFileInfo::exists(file.Path()));

  file.Write("[RowCount]\nCount=3a\n");
  const TIniFile ini(file.Path());
  // "3a" is not a number as a whole, so the default 0 comes back and not the leading 3.
  EXPECT_EQ(ini.ReadInteger("RowCount", "Count", 0), 0);
  EXPECT_EQ(ini.ReadInteger("RowCount", "Other", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Channel", "Count", 6), 6);
}

TEST(IniFileReadTest, KeepsTheFirstReadUntilItWritesItself) {
  IniTestFile file;
  file.Write("[S]\nK=old\n");
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("S", "K", kMissing), "old");
  // Changes the file behind the store's back; the next read must still give the old value.
  file.Write("[S]\nK=changed\nJ=new\n");
  EXPECT_EQ(ini.ReadString("S", "K", kMissing), "old");
  // The write is applied to the file as it now stands, not to the copy read earlier. Otherwise
  // K=changed and J=new would be lost.
  ini.WriteString("S", "I", "mine");
  EXPECT_EQ(ini.ReadString("S", "K", kMissing), "changed");
  EXPECT_EQ(ini.ReadString("S", "J", kMissing), "new");
}

struct EncodingCase {
  const char* name;
  QByteArray bytes;
};

void PrintTo(const EncodingCase& encodingCase, std::ostream* out) { *out << encodingCase.name; }

// The encoder adds no byte order mark unless asked to, so the table puts one in front by hand
// where a case needs it.
QByteArray Utf16(QStringEncoder::Encoding encoding, const QString& text) {
  QStringEncoder encoder(encoding);
  return encoder(text);
}

const QString kCyrillicFile = "[Channel]\r\nName1=Первый канал\r\nUrl1=mms://тв/1\r\n";

// One text in several encodings and line endings. Where there is no mark, the encoding has to be
// told from the bytes alone: in the Windows-1251 case 0xCF is followed by 0xE5, which cannot
// continue a UTF-8 character.
const EncodingCase kEncodingCases[] = {
    {"Utf8", kCyrillicFile.toUtf8()},
    {"Utf8LineFeeds", QString(kCyrillicFile).replace("\r\n", "\n").toUtf8()},
    {"Utf8CarriageReturns", QString(kCyrillicFile).replace("\r\n", "\r").toUtf8()},
    {"Utf8WithMark", "\xEF\xBB\xBF" + kCyrillicFile.toUtf8()},
    {"Utf16LeWithMark", "\xFF\xFE" + Utf16(QStringEncoder::Utf16LE, kCyrillicFile)},
    {"Utf16BeWithMark", "\xFE\xFF" + Utf16(QStringEncoder::Utf16BE, kCyrillicFile)},
    {"Utf16LeWithoutMark", Utf16(QStringEncoder::Utf16LE, kCyrillicFile)},
    {"Utf16BeWithoutMark", Utf16(QStringEncoder::Utf16BE, kCyrillicFile)},
    {"Windows1251",
     "[Channel]\r\nName1=\xCF\xE5\xF0\xE2\xFB\xE9 "
     "\xEA\xE0\xED\xE0\xEB\r\nUrl1=mms://\xF2\xE2/1\r\n"},
};

class IniFileEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(IniFileEncodingTest, ReadsTheText) {
  IniTestFile file;
  file.Write(GetParam().bytes);
  const TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("Channel", "Name1", kMissing), "Первый канал");
  EXPECT_EQ(ini.ReadString("Channel", "Url1", kMissing), "mms://тв/1");
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileEncodingTest, testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileReadTest, InvalidUtf8IsWindows1251AndItsUndefinedByteAReplacement) {
  IniTestFile file;
  // A UTF-8 lead byte without its continuation, then 0x98, which Windows-1251 leaves out.
  file.Write("[S]\nA=\xD0\nB=\xC0\x98\xE1\n");
  const TIniFile ini(file.Path());
  // The choice holds for the whole file: 0xD0 before a line feed is broken UTF-8, so it is read as
  // the Windows-1251 letter.
  EXPECT_EQ(ini.ReadString("S", "A", kMissing), "Р");
  // 0xC0 and 0xE1 are letters in Windows-1251; 0x98 between them becomes U+FFFD without spoiling
  // its neighbours.
  EXPECT_EQ(ini.ReadString("S", "B", kMissing), QString("А\uFFFDб"));
}

}  // namespace
