/*
 * Takes the main window through its life inside the test process and checks what each stage leaves
 * behind, both in memory and in config.ini. A test calls Start once, may edit the list, then
 * closes the form and looks at the result. The temporary folder holds the file that the window and
 * the test both use, so a test prepares or breaks the file there before the stage it is about.
 * Message boxes are recorded by the watcher, and their number and order tell which stage
 * complained.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/CurrentChannel.h"
#include "platform/com/ComLibrary.h"
#include "support/DialogWatcher.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

// The window's life as start-up drives it: created, FormCreate through DoCreate, shown.
class LifecycleTest : public testing::Test {
 protected:
  // An empty argument writes nothing, so the path stays as the test left it: absent, or a
  // directory made beforehand.
  void Start(const QByteArray& file) {
    if (!file.isEmpty()) WriteWholeFile(ConfigPath(), file);
    // Read before DoCreate, so that comBefore_ + 1 after the start means exactly one
    // initialization made by the start, and comBefore_ after a close means it was undone.
    comBefore_ = ComInitializationCount();
    window_.Form().DoCreate();
    window_.Form().show();
  }
  QString ConfigPath() const { return folder_.File("config.ini"); }

  // Must stay above window_, whose initializer asks for the folder's path; members are also
  // destroyed in reverse, so the window goes before its folder.
  TempFolder folder_;
  TestWindow window_{folder_.Path()};
  DialogWatcher watcher_;
  int comBefore_ = 0;
};

TEST_F(LifecycleTest, StartsWithStoredChannelsAndFirstNameAsCaption) {
  Start(
      "[RowCount]\nCount=4\n[Channel]\nName1=Россия 24\nUrl1=mms://a/tv\nName2=B\nUrl2=v\n"
      "Name3=C\nUrl3=w\n");
  // Count is one more than the number of channels: 4 here for three pairs.
  EXPECT_EQ(window_.ListEntries(), (Entries{{"Россия 24", "mms://a/tv"}, {"B", "v"}, {"C", "w"}}));
  EXPECT_EQ(CurrentChannelName, "Россия 24");
  // The start takes over only the first channel's name; its address stays out of CurrentChannelUrl
  // although Url1 is set.
  EXPECT_EQ(CurrentChannelUrl, QString());
  EXPECT_EQ(window_.Form().Caption(), "Россия 24");
  EXPECT_EQ(ComInitializationCount(), comBefore_ + 1);
  EXPECT_TRUE(watcher_.Dialogs().isEmpty());
}

TEST_F(LifecycleTest, WithoutFileCaptionIsEmpty) {
  Start({});
  // An empty list still has one blank entry, not zero.
  EXPECT_EQ(window_.ListEntries(), (Entries{{"", ""}}));
  EXPECT_EQ(window_.Form().Caption(), QString());
}

TEST_F(LifecycleTest, CloseUndoesComSavesAndFreesChannelFile) {
  Start("[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n");
  window_.List().InsertRow("B", "v", true);
  EXPECT_TRUE(window_.Form().close());
  EXPECT_EQ(ComInitializationCount(), comBefore_);
  EXPECT_EQ(ChannelFile, nullptr);
  // A new TIniFile reads from the disk, so finding B as the second pair shows that the save
  // reached the file.
  EXPECT_EQ(TIniFile(ConfigPath()).ReadString("Channel", "Name2", {}), "B");
}

TEST_F(LifecycleTest, FailedSaveKeepsWindowOpenAndEveryCloseTriesAgain) {
  Start("[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n");
  window_.List().InsertRow("B", "v", true);
  QFile::setPermissions(ConfigPath(), QFile::ReadOwner);

  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    EXPECT_FALSE(window_.Form().close());
    EXPECT_TRUE(window_.Form().isVisible());
    EXPECT_NE(ChannelFile, nullptr);
  }
  // Undone once, however many attempts.
  EXPECT_EQ(ComInitializationCount(), comBefore_);
  // One box for each refused close, three in all; a silent refusal or a doubled message would
  // change the number.
  ASSERT_EQ(watcher_.Dialogs().size(), kAttempts);
  for (const DialogWatcher::Seen& box : watcher_.Dialogs()) {
    EXPECT_EQ(box.title, "app_offscreen");
    EXPECT_TRUE(box.hadIcon);
    EXPECT_TRUE(box.texts.contains("Unable to write to " + ConfigPath() + "."));
  }

  // The program still works, and the next close saves what was done meanwhile.
  window_.List().InsertRow("C", "w", true);
  QFile::setPermissions(ConfigPath(), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_TRUE(window_.Form().close());
  EXPECT_EQ(ComInitializationCount(), comBefore_);
  EXPECT_EQ(ChannelFile, nullptr);
  // C is the third pair after A and B, so the row added between the failed closes and the last one
  // was saved too.
  EXPECT_EQ(TIniFile(ConfigPath()).ReadString("Channel", "Name3", {}), "C");
}

// A file that is there but cannot be read is never written over with the blank list: the start
// says so, the first close says the file cannot be written, the second lets the program end.
TEST_F(LifecycleTest, UnreadableFileIsReportedAndKeptAndTheSecondCloseEnds) {
  // A directory in the file's place exists but cannot be read or written as a file, and does not
  // depend on permission bits.
  ASSERT_TRUE(QDir().mkdir(ConfigPath()));
  Start({});
  EXPECT_EQ(window_.ListEntries(), (Entries{{"", ""}}));
  EXPECT_TRUE(window_.Form().isVisible());
  EXPECT_FALSE(window_.Form().close());
  EXPECT_TRUE(window_.Form().isVisible());
  EXPECT_TRUE(window_.Form().close());
  EXPECT_EQ(ChannelFile, nullptr);
  EXPECT_TRUE(QFileInfo(ConfigPath()).isDir());

  // Exactly two boxes: box 0 comes from the start, box 1 from the first close, and the second
  // close adds none.
  ASSERT_EQ(watcher_.Dialogs().size(), 2);
  const QStringList expected{"Unable to read " + ConfigPath() + ".",
                             "Unable to write to " + ConfigPath() + "."};
  for (int box = 0; box < 2; ++box) {
    EXPECT_EQ(watcher_.Dialogs()[box].title, "app_offscreen");
    EXPECT_TRUE(watcher_.Dialogs()[box].hadIcon);
    EXPECT_TRUE(watcher_.Dialogs()[box].texts.contains(expected[box]))
        << watcher_.Dialogs()[box].texts.join('|').toStdString();
  }
}

TEST_F(LifecycleTest, CloseAfterSuccessfulCloseDoesNothing) {
  Start("[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n");
  ASSERT_TRUE(window_.Form().close());
  // Row B is added after this copy is taken, so a second save would make the file differ from it.
  const QByteArray saved = ReadWholeFile(ConfigPath());
  window_.List().InsertRow("B", "v", true);

  EXPECT_TRUE(window_.Form().close());
  EXPECT_EQ(ReadWholeFile(ConfigPath()), saved);
  EXPECT_EQ(ComInitializationCount(), comBefore_);
  EXPECT_TRUE(watcher_.Dialogs().isEmpty());
}

}  // namespace
