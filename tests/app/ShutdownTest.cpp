/*
 * Ends a running copy of the program with signals and reads config.ini afterwards to see what the
 * close saved. Most tests write a file, let start-up settle, send one signal and compare the
 * result through TIniFile or byte by byte. The last one first measures a complete close, then uses
 * its length and its output to judge closes cut short by SIGKILL.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "platform/ini/IniFile.h"
#include "support/ChannelFileText.h"
#include "support/EfirCopy.h"
#include "support/IniKeyLines.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

namespace {

// Besides the channels it holds a section of another kind, which the save must keep, and a name
// with an equals sign in it.
const QByteArray kThreeChannels =
    "[Other]\nkey=value\n[RowCount]\nCount=4\n[Channel]\nName1=Россия 24\nUrl1=mms://a/tv\n"
    "Name2=a=b\nUrl2=u\nName3=C\nUrl3=w\n";

// The parameter is the signal. Tests made with TEST_F share the fixture but have no parameter, so
// they must not call GetParam.
class ShutdownTest : public testing::TestWithParam<int> {
 protected:
  // Runs the copy until it is idle, sends `signal` and waits for it to end.
  void RunAndEndWith(int signal) {
    // A failed ASSERT leaves only this function; the calling test goes on to its own checks.
    ASSERT_TRUE(efir_.Start());
    ASSERT_TRUE(efir_.WaitUntilIdle());
    efir_.Signal(signal);
    ASSERT_TRUE(efir_.WaitForEnd());
    ASSERT_TRUE(efir_.EndedNormally());
  }

  TempFolder folder_;
  EfirCopy efir_{folder_.Path()};
};

TEST_F(ShutdownTest, FirstRunWithoutFileWritesCountTwoAndOneBlankChannel) {
  RunAndEndWith(SIGTERM);
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 2);
  EXPECT_EQ(KeyLines(file, "Channel"), (QStringList{"Name1", "Url1"}));
  // The default "missing" tells a key stored with an empty value from a key that is absent.
  EXPECT_EQ(file.ReadString("Channel", "Name1", "missing"), QString());
  EXPECT_EQ(file.ReadString("Channel", "Url1", "missing"), QString());
}

// Each of the session's ends closes the window as the user does: the list is saved.
TEST_P(ShutdownTest, SessionEndSavesChannelsAsUsersClose) {
  WriteWholeFile(efir_.ConfigPath(), kThreeChannels);
  RunAndEndWith(GetParam());
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 4);
  EXPECT_EQ(file.ReadString("Channel", "Name1", {}), "Россия 24");
  // Only the first equals sign of "Name2=a=b" separates key from value.
  EXPECT_EQ(file.ReadString("Channel", "Name2", {}), "a=b");
  EXPECT_EQ(file.ReadString("Channel", "Url2", {}), "u");
  EXPECT_EQ(file.ReadString("Channel", "Url3", {}), "w");
  EXPECT_EQ(file.ReadString("Other", "key", {}), "value");
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           // Gives the name without its prefix, such as TERM for SIGTERM.
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(ShutdownTest, ReadOnlyFileStaysAsItWasAndProgramStillEnds) {
  WriteWholeFile(efir_.ConfigPath(), kThreeChannels);
  QFile::setPermissions(efir_.ConfigPath(), QFile::ReadOwner | QFile::ReadGroup);
  RunAndEndWith(SIGTERM);
  // RunAndEndWith has already ruled out a crash, so this is a regular exit that reports the failed
  // save.
  EXPECT_NE(efir_.ExitCode(), 0);
  EXPECT_EQ(ReadWholeFile(efir_.ConfigPath()), kThreeChannels);
  EXPECT_TRUE(
      efir_.ErrorOutput().contains(("Unable to write to " + efir_.ConfigPath() + ".").toUtf8()));
}

// A large list whose file differs from the one the program writes (Url keys before Name keys),
// so that the old and the new file can be told apart.
QByteArray LargeListFile(int channels) {
  return ChannelFileText(
      channels,
      [](const QByteArray& number) {
        return NumberedChannel{"Канал номер " + number, "mms://stream.example.com/live/" + number};
      },
      PairOrder::UrlFirst);
}

TEST_F(ShutdownTest, KillDuringSaveLeavesOldOrNewFile) {
  const QByteArray old = LargeListFile(150'000);
  WriteWholeFile(efir_.ConfigPath(), old);
  ASSERT_TRUE(efir_.Start());
  ASSERT_TRUE(efir_.WaitUntilIdle());
  QElapsedTimer closing;
  closing.start();
  efir_.Signal(SIGTERM);
  ASSERT_TRUE(efir_.WaitForEnd());
  const qint64 closeMilliseconds = closing.elapsed();
  const QByteArray saved = ReadWholeFile(efir_.ConfigPath());
  // If both files were equal, the check after each kill could not tell an untouched file from a
  // finished save.
  ASSERT_NE(saved, old);

  // Kills at moments spread over the close's length, from its start to past its end.
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Each round has a folder of its own, so nothing left by a killed copy reaches the next.
    TempFolder folder;
    EfirCopy efir(folder.Path());
    WriteWholeFile(efir.ConfigPath(), old);
    ASSERT_TRUE(efir.Start());
    ASSERT_TRUE(efir.WaitUntilIdle());
    efir.Signal(SIGTERM);
    // Dividing by 8 rather than 10 carries the last rounds to the end and beyond: for a close of
    // 800 ms the waits are 0, 100 and so on, 800 in round 8 and 900 in round 9.
    QThread::msleep(static_cast<unsigned long>(round * closeMilliseconds / (kRounds - 2)));
    efir.Signal(SIGKILL);
    ASSERT_TRUE(efir.WaitForEnd());
    const QByteArray left = ReadWholeFile(efir.ConfigPath());
    // Either whole file is right, depending on when the kill fell. EXPECT_TRUE reports just the
    // size, where EXPECT_EQ would print the large arrays.
    EXPECT_TRUE(left == old || left == saved) << "a mix of " << left.size() << " bytes";
  }
}

}  // namespace
