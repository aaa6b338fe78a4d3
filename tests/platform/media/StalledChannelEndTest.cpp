// The program ends as soon as the user closes it, with its list saved, while the engine of a
// channel it gave up on is stuck for good in the open of its source.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/StalledFifo.h"
#include "support/TestFiles.h"

namespace {

class StalledChannelEndTest : public testing::Test, protected EfirOnDisplay {};

TEST_F(StalledChannelEndTest, TheProgramEndsAtOnceWithItsListSaved) {
  ASSERT_FALSE(server_.Name().isEmpty()) << "no X server";
  const StalledFifo fifo;
  WriteWholeFile(efir_.ConfigPath(),
                 "[RowCount]\nCount=3\n[Channel]\nName1=Застывший канал\nUrl1=" +
                     fifo.Address().toUtf8() + "\nName2=B\nUrl2=u2\n");
  ASSERT_TRUE(efir_.Start());
  const long long pid = efir_.ProcessId();
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(pid);
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());

  display_.DoubleClick(window->id, EfirLayout::ListRow(1));
  const std::optional<XDisplay::Window> box =
      display_.WaitForWindow(pid, [](const XDisplay::Window& shown) { return shown.dialog; });
  ASSERT_TRUE(box) << "the open was not given up on";
  display_.RequestClose(box->id);
  ASSERT_TRUE(display_.WaitUntilGone(pid, box->id));

  QElapsedTimer ending;
  ending.start();
  display_.RequestClose(window->id);
  ASSERT_TRUE(efir_.WaitForEnd());
  EXPECT_LT(ending.elapsed(), 3000);
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0) << efir_.ErrorOutput().toStdString();
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadString("Channel", "Name1", {}), "Застывший канал");
  EXPECT_EQ(file.ReadString("Channel", "Url2", {}), "u2");
}

}  // namespace
