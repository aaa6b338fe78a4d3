// A channel name longer than the window system takes in one request (16 MiB on X11): the window
// shows the name's start as its title, and the program keeps the whole name.

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <optional>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/TestFiles.h"

namespace {

// Two bytes each in UTF-8: 17 MiB and more of name.
const QString kFirstName = QString(9 << 20, QChar(u'Я'));
const QString kThirdName = QString(9 << 20, QChar(u'Ж')) + QStringLiteral("конец");

// The window system's title is the caption cut to 4,096 characters.
QString TitleOf(const QString& name) { return name.left(4096); }

class LongChannelNameTest : public testing::Test, protected EfirOnDisplay {};

TEST_F(LongChannelNameTest, WindowShowsItsStartAndFileKeepsItWhole) {
  ASSERT_FALSE(server_.Name().isEmpty());
  WriteWholeFile(efir_.ConfigPath(),
                 "[RowCount]\nCount=4\n[Channel]\nName1=" + kFirstName.toUtf8() +
                     "\nUrl1=mms://a/tv\nName2=B\nUrl2=u\n" + "Name3=" + kThirdName.toUtf8() +
                     "\nUrl3=\n");
  ASSERT_TRUE(efir_.Start());
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, TitleOf(kFirstName));

  // A double click on a row without an address sets the caption and plays nothing.
  ASSERT_TRUE(efir_.WaitUntilIdle());
  display_.DoubleClick(window->id, EfirLayout::ListRow(3));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return display_.Title(window->id) == TitleOf(kThirdName); }, 20'000))
      << display_.Title(window->id).left(20).toStdString();

  efir_.Signal(SIGTERM);
  ASSERT_TRUE(efir_.WaitForEnd());
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_TRUE(file.ReadString("Channel", "Name1", {}) == kFirstName);
  EXPECT_TRUE(file.ReadString("Channel", "Name3", {}) == kThirdName);
}

}  // namespace
