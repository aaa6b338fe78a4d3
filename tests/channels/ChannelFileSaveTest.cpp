/*
 * Checks what saving the channel list does to config.ini in a temporary folder. A test loads the
 * file through the window, changes the list, saves, and then judges the outcome with an INI
 * reader, by the raw bytes or through a second window. Loading comes first, so that the edits
 * apply to the rows already read. The refused saves make the file or folder unwritable or limit
 * the size of files the process may write, and their fixture has to put that state back before the
 * next test.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <csignal>

#include "platform/Exception.h"
#include "support/IniKeyLines.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

class ChannelFileSaveTest : public testing::Test {
 protected:
  QString ConfigPath() const { return folder_.File("config.ini"); }

  // Loads `file` (none: no file) into the window, replaces its list by `entries` and saves.
  void LoadFillAndSave(const QByteArray& file, const Entries& entries) {
    // Empty content creates no file, so the load and the save then start from a missing
    // config.ini.
    if (!file.isEmpty()) WriteWholeFile(ConfigPath(), file);
    window_.Form().LoadIniFiles();
    // An empty entry list has to leave the loaded rows alone: the test of removed rows passes none
    // and then deletes row 2 of what was loaded.
    window_.Fill(entries);
    window_.Form().SaveIniFiles();
  }

  // The list a fresh window loads from the saved file.
  Entries Reloaded() {
    // A second window shares no list with the first, so what it shows comes from the file.
    TestWindow fresh(folder_.Path());
    fresh.Form().LoadIniFiles();
    return fresh.ListEntries();
  }

  // Declared before the window, which needs its path, and therefore destroyed after it.
  TempFolder folder_;
  TestWindow window_{folder_.Path()};
};

TEST_F(ChannelFileSaveTest, WritesRowCountAndPairsInRowOrder) {
  LoadFillAndSave({}, {{"A", "u"}, {"B", "v"}, {"C", "w"}});
  const TIniFile file(ConfigPath());
  // Count includes the title row, so three channels are stored as 4.
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 4);
  EXPECT_EQ(KeyLines(file, "Channel"),
            (QStringList{"Name1", "Url1", "Name2", "Url2", "Name3", "Url3"}));
  EXPECT_EQ(file.ReadString("Channel", "Name2", {}), "B");
  EXPECT_EQ(file.ReadString("Channel", "Url3", {}), "w");
}

TEST_F(ChannelFileSaveTest, KeysOfRowsGoneDisappearAndEverythingElseStays) {
  LoadFillAndSave(
      "; my channels\n[Other]\nkey=value\n[RowCount]\nExtra=1\nCount=4\n[Channel]\n"
      "Name1=A\nUrl1=u\nName2=B\nUrl2=v\nName3=C\nUrl3=w\nNote=n\n",
      {});
  // Removing B moves C from row 3 to row 2: the save must rewrite Name2 and Url2 and drop Name3
  // and Url3. Note goes too, as it belongs to no row, while Extra outside the Channel section
  // stays.
  window_.List().DeleteRow(2);
  window_.Form().SaveIniFiles();

  const TIniFile file(ConfigPath());
  EXPECT_EQ(KeyLines(file, "Channel"), (QStringList{"Name1", "Url1", "Name2", "Url2"}));
  EXPECT_EQ(file.ReadString("Channel", "Name2", {}), "C");
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 3);
  EXPECT_EQ(file.ReadString("RowCount", "Extra", {}), "1");
  EXPECT_EQ(file.ReadString("Other", "key", {}), "value");
  EXPECT_TRUE(ReadWholeFile(ConfigPath()).contains("; my channels\n"));
}

TEST_F(ChannelFileSaveTest, RoundTripKeepsEveryNameAndAddressWhole) {
  const QString longValue(5000, QChar(u'д'));
  // The pairs hold text that INI handling could trim, unquote, cut short or take for a key, a
  // comment or a section.
  const Entries entries{
      {"Россия 24", "mms://live.example.com/tv"},
      {"  spaces at ends  ", " u "},
      {"\"quoted\"", "'single'"},
      {"\" lone quote", "tail quote\""},
      {"a=b", "u=v"},  // "=" stays in the name
      {longValue, "x" + longValue},
      {"tab\tinside", "semi;colon # hash"},
      {"[Channel]", "Name1=forged"},
  };
  LoadFillAndSave({}, entries);
  EXPECT_EQ(Reloaded(), entries);
}

TEST_F(ChannelFileSaveTest, LineBreakInValueKeepsFileStructure) {
  // Written raw, these breaks would add another Name2 key and a second RowCount section with
  // Count=1. Just the second channel is compared, so the form in which the first comes back is
  // left open.
  LoadFillAndSave({}, {{"first\nName2=forged", "u\r\n[RowCount]\r\nCount=1"}, {"B", "v"}});
  const Entries reloaded = Reloaded();
  ASSERT_EQ(reloaded.size(), 2U);
  EXPECT_EQ(reloaded[1], (Entry{"B", "v"}));
}

// The file cannot be replaced: the save raises the store's error and the file stays as it was.
struct RefusedCase {
  const char* name;
  void (*refuse)(const QString& folder, const QString& file);
};

void PrintTo(const RefusedCase& testCase, std::ostream* out) { *out << testCase.name; }

class ChannelFileRefusedSaveTest : public ChannelFileSaveTest,
                                   public testing::WithParamInterface<RefusedCase> {
 protected:
  // The limit belongs to the whole process, so it is remembered before a case can lower it.
  ChannelFileRefusedSaveTest() { getrlimit(RLIMIT_FSIZE, &fileSizeLimit_); }
  ~ChannelFileRefusedSaveTest() override {
    // This body runs before the base fixture's members are destroyed, so the temporary folder is
    // writable again by the time it is removed.
    QFile::setPermissions(folder_.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(ConfigPath(), QFile::ReadOwner | QFile::WriteOwner);
    setrlimit(RLIMIT_FSIZE, &fileSizeLimit_);
    std::signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit fileSizeLimit_{};
};

TEST_P(ChannelFileRefusedSaveTest, RaisesUnableToWriteAndKeepsFileByteForByte) {
  const QByteArray old = "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n";
  WriteWholeFile(ConfigPath(), old);
  window_.Form().LoadIniFiles();
  // The long address takes the new content far beyond the 100 bytes of the full-disk case; the old
  // content is only 59 bytes.
  window_.List().InsertRow("C", QString(1000, u'w'), true);
  GetParam().refuse(folder_.Path(), ConfigPath());

  try {
    window_.Form().SaveIniFiles();
    ADD_FAILURE() << "the save did not fail";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + ConfigPath());
  }
  EXPECT_EQ(ReadWholeFile(ConfigPath()), old);
  // Hidden files are listed as well, so a temporary file left behind by the failed save would show
  // up here.
  EXPECT_EQ(QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ChannelFileRefusedSaveTest,
    testing::Values(RefusedCase{"ReadOnlyFile",
                                [](const QString&, const QString& file) {
                                  // The folder stays writable, so replacing the file by a rename
                                  // would still be possible; the save has to respect the file's
                                  // own mode.
                                  QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
                                }},
                    RefusedCase{"ReadOnlyFolder",
                                [](const QString& folder, const QString&) {
                                  // Here the file keeps its mode, but no new file can be created
                                  // beside it.
                                  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                                }},
                    // The process may write no more than 100 bytes to a file: the disk is full.
                    RefusedCase{"DiskFull",
                                [](const QString&, const QString&) {
                                  // By default this signal ends the process; ignored, it lets the
                                  // oversized write return an error instead.
                                  std::signal(SIGXFSZ, SIG_IGN);
                                  // Only the soft limit drops. An ordinary process could not raise
                                  // a lowered hard limit again.
                                  const rlimit limit{100, RLIM_INFINITY};
                                  setrlimit(RLIMIT_FSIZE, &limit);
                                }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(ChannelFileSaveTest, SaveAfterRefusalSucceedsOnceFileIsWritableAgain) {
  WriteWholeFile(ConfigPath(), "[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n");
  window_.Form().LoadIniFiles();
  window_.List().InsertRow("B", "v", true);
  QFile::setPermissions(ConfigPath(), QFile::ReadOwner);
  EXPECT_THROW(window_.Form().SaveIniFiles(), EIniFileException);
  QFile::setPermissions(ConfigPath(), QFile::ReadOwner | QFile::WriteOwner);
  // Nothing is reloaded in between, so B must have survived the failed save in the window's list.
  window_.Form().SaveIniFiles();
  EXPECT_EQ(Reloaded(), (Entries{{"A", "u"}, {"B", "v"}}));
}

}  // namespace
