// Once the list is saved, the program ends at once, whatever thread is left: here a name lookup
// of a channel's host that never returns, as with a name server that does not answer, which the
// framework's end would otherwise wait for.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/StalledFifo.h"
#include "support/TestFiles.h"

namespace {

class EndAfterSaveTest : public testing::Test, protected EfirOnDisplay {};

TEST_F(EndAfterSaveTest, ANameLookupThatNeverReturnsDoesNotHoldTheProcess) {
  if (geteuid() != 0) GTEST_SKIP() << "a hosts file of the program's own needs root";
  ASSERT_FALSE(server_.Name().isEmpty()) << "no X server";
  // The system's lookup reads the hosts file first, and waits in its open for good.
  const StalledFifo hosts;
  efir_.SetLauncher(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$1\" /etc/hosts && exec \"$2\""),
                     QStringLiteral("sh"), hosts.Path()});
  // A path that names no kind of media, so that the program itself looks the host up to fetch it.
  WriteWholeFile(
      efir_.ConfigPath(),
      "[RowCount]\nCount=4\n[Channel]\nName1=Без имени\nUrl1=http://stuck-lookup.invalid/"
      "channel\nName2=B\nUrl2=u2\nName3=C\nUrl3=u3\n");
  ASSERT_TRUE(efir_.Start());
  const long long pid = efir_.ProcessId();
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(pid);
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());

  display_.Click(window->id, EfirLayout::ListRow(3));
  display_.Click(window->id, EfirLayout::DeleteButton());
  display_.DoubleClick(window->id, EfirLayout::ListRow(1));
  const std::optional<XDisplay::Window> box =
      display_.WaitForWindow(pid, [](const XDisplay::Window& shown) { return shown.dialog; });
  ASSERT_TRUE(box) << "the open was not given up on";
  display_.RequestClose(box->id);
  ASSERT_TRUE(display_.WaitUntilGone(pid, box->id));

  QElapsedTimer ending;
  ending.start();
  display_.RequestClose(window->id);
  ASSERT_TRUE(efir_.WaitForEnd(10'000)) << "the process outlived its save";
  EXPECT_LT(ending.elapsed(), 3000);
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 3);
  EXPECT_EQ(file.ReadString("Channel", "Name3", "gone"), "gone");
}

}  // namespace
