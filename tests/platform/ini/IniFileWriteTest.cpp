/*
 * Checks the bytes that single writes and erases leave in an ini file, and what reads give back
 * from them. One table edits a hand-written file and expects the rest of it unchanged, one sends
 * awkward values through a write and a read, and one tries names that must be refused. The single
 * tests cover quoting, file mode, encoding and duplicates. Each edit here runs outside an update,
 * so it is on disk once the call returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <functional>
#include <ostream>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

// Holds what an edit could disturb: padded keys, comments, a junk line and blank lines. Both
// [General] and [Channel] have a Name1 in some letter case, so a lookup that ignored the section
// would change the wrong line.
const QByteArray kHandEdited =
    "; top comment\n"
    "[General]\n"
    "Volume = 5\n"
    "# hash comment\n"
    "name1=keep\n"
    "\n"
    "[Channel]\n"
    "Name1=A\n"
    "  Url1 = u  \n"
    "junk line\n"
    "; inside\n"
    "Name2=B\n"
    "\n"
    "[Other]\n"
    "X=1\n";

struct EditCase {
  const char* name;
  std::function<void(TIniFile&)> edit;
  QByteArray expected;
};

void PrintTo(const EditCase& editCase, std::ostream* out) { *out << editCase.name; }

// Makes the expected bytes out of the input. QByteArray replaces each occurrence, with case
// counting, so `from` must stand in kHandEdited once: "Name1=A\n" does not touch "name1=keep\n".
QByteArray Replaced(const QByteArray& from, const QByteArray& to) {
  return QByteArray(kHandEdited).replace(from, to);
}

// Names match whatever their case, and the file's own spelling stays: writing NAME1 in "channel"
// gives "Name1=Z" under [Channel]. A changed line loses its padding, so "  Url1 = u  " becomes
// "Url1=v". A new key goes right after the last key, before the blank line that parts the
// sections. An erase runs from the header up to the next header, blank line included.
const EditCase kEditCases[] = {
    {"ReplaceInPlaceKeepingTheKeyCase",
     [](TIniFile& ini) { ini.WriteString("channel", "NAME1", "Z"); },
     Replaced("Name1=A\n", "Name1=Z\n")},
    {"ReplaceTrimsTheLine", [](TIniFile& ini) { ini.WriteString("Channel", "Url1", "v"); },
     Replaced("  Url1 = u  \n", "Url1=v\n")},
    {"ReplaceInteger", [](TIniFile& ini) { ini.WriteInteger("GENERAL", "volume", -7); },
     Replaced("Volume = 5\n", "Volume=-7\n")},
    {"EmptyValueKeepsTheKey", [](TIniFile& ini) { ini.WriteString("Other", "x", ""); },
     Replaced("X=1\n", "X=\n")},
    {"NewKeyAfterTheLastKeyOfItsSection",
     [](TIniFile& ini) { ini.WriteString("General", "New", "n"); },
     Replaced("name1=keep\n", "name1=keep\nNew=n\n")},
    {"NewSectionAtTheEnd", [](TIniFile& ini) { ini.WriteString("Fresh", "K", "v"); },
     kHandEdited + "[Fresh]\nK=v\n"},
    {"EraseSectionWithItsComments", [](TIniFile& ini) { ini.EraseSection("CHANNEL"); },
     Replaced("[Channel]\nName1=A\n  Url1 = u  \njunk line\n; inside\nName2=B\n\n", "")},
    {"EraseMissingSection", [](TIniFile& ini) { ini.EraseSection("Missing"); }, kHandEdited},
    // A section written whole comes out as an erase and a write of each key would leave it.
    {"WriteSectionInPlaceOfAllOfItsName",
     [](TIniFile& ini) {
       // The old section goes and the new one is added at the end, with the header spelled as
       // passed here. In " v\n" the line break turns into a space, and the spaces at both ends
       // then call for quotes, giving Url1=" v ".
       ini.WriteSection("channel", [](const TIniFile::KeyWriter& write) {
         write(u"Name1", u"Z");
         write(u"Url1", u" v\n");
       });
     },
     Replaced("[Channel]\nName1=A\n  Url1 = u  \njunk line\n; inside\nName2=B\n\n", "") +
         "[channel]\nName1=Z\nUrl1=\" v \"\n"},
    {"WriteNewSectionAtTheEnd",
     [](TIniFile& ini) {
       ini.WriteSection("Fresh", [](const TIniFile::KeyWriter& write) { write(u"K", u"v"); });
     },
     kHandEdited + "[Fresh]\nK=v\n"},
    {"WriteSectionOfNoKeysErasesIt",
     [](TIniFile& ini) { ini.WriteSection("Channel", [](const TIniFile::KeyWriter&) {}); },
     Replaced("[Channel]\nName1=A\n  Url1 = u  \njunk line\n; inside\nName2=B\n\n", "")},
};

class IniFileEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(IniFileEditTest, ChangesOnlyWhatItWrites) {
  IniTestFile file;
  file.Write(kHandEdited);
  TIniFile ini(file.Path());
  GetParam().edit(ini);
  EXPECT_EQ(file.Bytes(), GetParam().expected);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, IniFileEditTest, testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase {
  const char* name;
  QString value;
  QString readBack;
};

void PrintTo(const RoundTripCase& roundTrip, std::ostream* out) { *out << roundTrip.name; }

// In the carriage return case each "\r\n" becomes two spaces. Written as it is, the value would
// start a second [S] with a key of its own.
const RoundTripCase kRoundTripCases[] = {
    {"Plain", "mms://host/live?a=1;b#c", "mms://host/live?a=1;b#c"},
    {"Empty", "", ""},
    {"SpacesAtTheEnds", "  a b  ", "  a b  "},
    {"TabsAtTheEnds", "\ta\t", "\ta\t"},
    {"OnlySpaces", "   ", "   "},
    {"Quoted", "\"a\"", "\"a\""},
    {"LoneQuote", "\"", "\""},
    {"QuoteAtOneEnd", "a\"", "a\""},
    {"Equals", "=a=b=", "=a=b="},
    {"CommentAndSectionLookalikes", "; [x] #", "; [x] #"},
    {"Cyrillic", "Первый канал", "Первый канал"},
    {"Long", QString(10000, u'я'), QString(10000, u'я')},
    // A value never spans lines: each line break becomes a space.
    {"LineFeed", "a\nb", "a b"},
    {"CarriageReturnLineFeed", "a\r\n[S]\r\nK=x", "a  [S]  K=x"},
    {"LineBreakAtTheEnd", "a\n", "a "},
};

class IniFileRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(IniFileRoundTripTest, ReadsBackWhatWasWritten) {
  IniTestFile file;
  // Each write has its own object, so the second one must parse the first one's line and keep it.
  // The key After then shows that the value did not spill into what follows.
  TIniFile(file.Path()).WriteString("S", "K", GetParam().value);
  TIniFile(file.Path()).WriteString("S", "After", "1");
  const TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("S", "K", "<default>"), GetParam().readBack);
  EXPECT_EQ(KeyLines(ini, "S"), QStringList({"K", "After"}));
  // One line feed each for the header, K and After, even when the value held line breaks.
  EXPECT_EQ(file.Bytes().count('\n'), 3);
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileRoundTripTest, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading takes off one outer pair of quotes, so a value that has such quotes itself gets a
// further pair: "a" is stored as ""a"", and a lone quote as three.
TEST(IniFileWriteTest, WritesQuotesOnlyWhereReadingWouldLoseSomething) {
  IniTestFile file;
  TIniFile ini(file.Path());
  ini.WriteString("S", "Plain", "a b");
  ini.WriteString("S", "Spaced", " a");
  ini.WriteString("S", "Quoted", "\"a\"");
  ini.WriteString("S", "Quote", "\"");
  EXPECT_EQ(file.Bytes(), "[S]\nPlain=a b\nSpaced=\" a\"\nQuoted=\"\"a\"\"\nQuote=\"\"\"\n");
}

// Gives the permission bits with the setuid, setgid and sticky bits, or 0 when stat fails, so a
// missing file matches neither mode expected below.
mode_t ModeOf(const QString& path) {
  struct stat status {};
  return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(IniFileWriteTest, CreatesTheFileAsUtf8WithTheUsualMode) {
  IniTestFile file;
  // The umask belongs to the whole process: it is fixed for the one write, so that 0666 less 022
  // gives 0644, and put back before the checks.
  const mode_t previous = umask(022);
  TIniFile(file.Path()).WriteInteger("RowCount", "Count", 2);
  umask(previous);
  EXPECT_EQ(file.Bytes(), "[RowCount]\nCount=2\n");
  EXPECT_EQ(ModeOf(file.Path()), 0644U);
}

TEST(IniFileWriteTest, KeepsTheModeOfAnExistingFile) {
  IniTestFile file;
  file.Write("[S]\nK=1\n");
  // Differs from the 0644 of a newly created file, so a save that put a fresh file in place
  // without carrying the mode over would show.
  chmod(QFile::encodeName(file.Path()).constData(), 0600);
  TIniFile(file.Path()).WriteString("S", "K", "2");
  EXPECT_EQ(ModeOf(file.Path()), 0600U);
}

TEST(IniFileWriteTest, ConvertsAWindows1251FileToUtf8) {
  IniTestFile file;
  // These bytes are not valid UTF-8. Adding one key converts the whole file, the comment and the
  // untouched Name1 included, and turns its CRLF line ends into LF.
  file.Write(
      "; "
      "\xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9\r\n[Channel]\r\nName1="
      "\xCF\xE5\xF0\xE2\xFB\xE9\r\n");
  TIniFile(file.Path()).WriteString("Channel", "Url1", "u");
  EXPECT_EQ(QString::fromUtf8(file.Bytes()), "; Комментарий\n[Channel]\nName1=Первый\nUrl1=u\n");
}

TEST(IniFileWriteTest, ErasingASectionErasesItsDuplicatesToo) {
  IniTestFile file;
  file.Write("[Channel]\nName1=old\n[Other]\nX=1\n[channel]\nName2=older\n");
  TIniFile ini(file.Path());
  // Both [Channel] and [channel] go. The write after it finds no section of that name and so
  // starts one at the end, behind [Other].
  ini.EraseSection("Channel");
  ini.WriteString("Channel", "Name1", "new");
  EXPECT_EQ(file.Bytes(), "[Other]\nX=1\n[Channel]\nName1=new\n");
}

// No key of a section written whole is looked up: a key given twice stands twice, as in a
// hand-edited file, and reads give the first.
TEST(IniFileWriteTest, AKeyGivenTwiceToAWholeSectionReadsAsTheFirst) {
  IniTestFile file;
  TIniFile ini(file.Path());
  ini.WriteSection("S", [](const TIniFile::KeyWriter& write) {
    write(u"K", u"1");
    write(u"k", u"2");
  });
  EXPECT_EQ(file.Bytes(), "[S]\nK=1\nk=2\n");
  EXPECT_EQ(ini.ReadString("S", "K", "x"), "1");
  // The fresh object parses the file and must agree with the one that wrote it. It asks for "k"
  // and still gets the first line, K=1, since case is ignored.
  EXPECT_EQ(TIniFile(file.Path()).ReadString("S", "k", "x"), "1");
}

}  // namespace

// A name whose line would read back as another name ("A=B=v" is the key A) is not written, so
// neither this store nor a later one finds a value that was never written for it.
struct ForeignNameCase {
  const char* name;
  QString section;
  QString key;
  // The name the line would have been read as.
  QString readAs;
};

void PrintTo(const ForeignNameCase& foreign, std::ostream* out) { *out << foreign.name; }

// Written out, "T]\nA" would leave a line "A=v", and "A " would lose its blank; both would read as
// A. ";A" would turn into a comment.
const ForeignNameCase kForeignNameCases[] = {
    {"EqualsInTheKey", "S", "A=B", "A"},
    {"BlankAtTheKeysEnd", "S", "A ", "A"},
    {"LineBreakInTheKey", "S", "T]\nA", "A"},
    {"CommentKey", "S", ";A", ";A"},
    {"EmptyKey", "S", "", ""},
    {"BracketInTheSection", "S]x", "A", "A"},
    {"BlankAtTheSectionsStart", " S", "A", "A"},
};

class IniFileForeignNameTest : public testing::TestWithParam<ForeignNameCase> {};

TEST_P(IniFileForeignNameTest, IsRefusedAndReadsNothing) {
  IniTestFile file;
  file.Write("[S]\nB=1\n");
  TIniFile ini(file.Path());
  ExpectUnableToWrite(file.Path(),
                      [&] { ini.WriteString(GetParam().section, GetParam().key, "v"); });
  const TIniFile fresh(file.Path());
  // The object that refused shows that nothing stayed in memory, the fresh one that nothing
  // reached the file. The cast gives both list elements one type, without which the loop's list
  // cannot be deduced.
  for (const TIniFile* reader : {static_cast<const TIniFile*>(&ini), &fresh}) {
    EXPECT_EQ(reader->ReadString("S", GetParam().readAs, "x"), "x");
    EXPECT_EQ(reader->ReadString(GetParam().section, GetParam().key, "x"), "x");
  }
  EXPECT_EQ(file.Bytes(), "[S]\nB=1\n");
}

// A section written whole with one such name is refused before it changes anything.
TEST_P(IniFileForeignNameTest, IsRefusedInASectionWrittenWhole) {
  IniTestFile file;
  file.Write("[S]\nB=1\n");
  TIniFile ini(file.Path());
  ExpectUnableToWrite(file.Path(), [&] {
    // The valid key Before comes first, so the refusal of the second key must also discard what
    // was already handed over and leave the old [S] with B=1.
    ini.WriteSection(GetParam().section, [&](const TIniFile::KeyWriter& write) {
      write(u"Before", u"1");
      write(GetParam().key, u"v");
    });
  });
  EXPECT_EQ(ini.ReadString("S", "B", "x"), "1");
  EXPECT_EQ(file.Bytes(), "[S]\nB=1\n");
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileForeignNameTest, testing::ValuesIn(kForeignNameCases),
                         [](const auto& info) { return std::string(info.param.name); });
