#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <functional>
#include <optional>

#include "platform/ini/IniFile.h"
#include "support/ChannelFileText.h"
#include "support/EfirCopy.h"
#include "support/EfirOnDisplay.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/UnreadableFiles.h"

namespace {

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
  return QByteArray(literal, N - 1);
}

QByteArray Garbage(qsizetype size) {
  QByteArray bytes(size, '\0');
  QRandomGenerator generator(2024);
  for (char& byte : bytes) byte = static_cast<char>(generator.bounded(256));
  return bytes;
}

QByteArray ManyKeys(int pairs) {
  return ChannelFileText(pairs, [](const QByteArray& number) {
    return NumberedChannel{"n" + number, "u" + number};
  });
}

// The file was in the layout the program writes, so the save gives back every byte of it: every
// channel was loaded whole and saved whole.
void ExpectSavedAsRead(const QByteArray& file, const TIniFile& saved) {
  const QByteArray written = ReadWholeFile(saved.FileName());
  EXPECT_EQ(written.size(), file.size());
  EXPECT_TRUE(written == file);
}

struct HostileCase {
  const char* name;
  std::function<QByteArray()> file;
  // What the file the program wrote at close must show; nothing beyond a clean end when empty.
  std::function<void(const QByteArray& file, const TIniFile& saved)> check;
};

void PrintTo(const HostileCase& testCase, std::ostream* out) { *out << testCase.name; }

class StartupHostileFileTest : public testing::TestWithParam<HostileCase> {};

// The program starts, stays responsive to the session's end, saves and ends cleanly.
TEST_P(StartupHostileFileTest, StartsAndEndsCleanly) {
  TempFolder folder;
  EfirCopy efir(folder.Path());
  const QByteArray file = GetParam().file();
  WriteWholeFile(efir.ConfigPath(), file);
  ASSERT_TRUE(efir.Start());
  ASSERT_TRUE(efir.WaitUntilIdle()) << "start-up did not settle";
  efir.Signal(SIGTERM);
  ASSERT_TRUE(efir.WaitForEnd());
  ASSERT_TRUE(efir.EndedNormally()) << efir.ErrorOutput().toStdString();
  EXPECT_EQ(efir.ExitCode(), 0) << efir.ErrorOutput().toStdString();
  const TIniFile saved(efir.ConfigPath());
  EXPECT_GE(saved.ReadInteger("RowCount", "Count", 0), 2);
  if (GetParam().check) GetParam().check(file, saved);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupHostileFileTest,
    testing::Values(
        HostileCase{"BinaryGarbage", [] { return Garbage(1 << 20); }, nullptr},
        HostileCase{"InvalidUtf8",
                    [] {
                      return QByteArray(
                          "[RowCount]\nCount=2\n[Channel]\nName1=\xC3\x28\xFF\xFE\x80\nUrl1=u\n");
                    },
                    [](const QByteArray&, const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadString("Channel", "Url1", {}), "u");
                      EXPECT_FALSE(saved.ReadString("Channel", "Name1", {}).isEmpty());
                    }},
        HostileCase{"NulBytes",
                    [] {
                      return Bytes(
                          "[RowCount]\nCount=3\n[Channel]\nName1=a\0b\nUrl1=u\n"
                          "Name2=B\nUrl2=v\0\0\n");
                    },
                    [](const QByteArray&, const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadString("Channel", "Name2", {}), "B");
                    }},
        HostileCase{"FiftyMegabyteLine",
                    [] {
                      return "[RowCount]\nCount=2\n[Channel]\nName1=" + QByteArray(50 << 20, 'n') +
                             "\nUrl1=u\n";
                    },
                    ExpectSavedAsRead},
        HostileCase{"MillionKeys", [] { return ManyKeys(500'000); }, ExpectSavedAsRead},
        // The missing pairs add blank entries up to the bound of 200,000.
        HostileCase{
            "HugeCount",
            [] { return QByteArray("[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\n"); },
            [](const QByteArray&, const TIniFile& saved) {
              EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 200'001);
            }},
        // The smallest count, in both spellings, with nothing to subtract one from.
        HostileCase{"SmallestCount",
                    [] {
                      return QByteArray(
                          "[RowCount]\nCount=-2147483648\n[Channel]\nName1=A\nUrl1=u\n");
                    },
                    [](const QByteArray&, const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 2);
                      EXPECT_EQ(saved.ReadString("Channel", "Name1", "none"), "");
                    }},
        HostileCase{
            "SmallestCountInHexadecimal",
            [] { return QByteArray("[RowCount]\nCount=$80000000\n[Channel]\nName1=A\nUrl1=u\n"); },
            [](const QByteArray&, const TIniFile& saved) {
              EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 2);
              EXPECT_EQ(saved.ReadString("Channel", "Name1", "none"), "");
            }},
        HostileCase{"HugeCountWithStrayKey",
                    [] {
                      return QByteArray(
                          "[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\n"
                          "Name999999999=x\n");
                    },
                    [](const QByteArray&, const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 1'000'001);
                    }}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// What shows that nothing wrote the path: its kind, inode, size and time of change, the target
// of a link, the bytes of a regular file.
QByteArray Fingerprint(const QString& path) {
  struct stat status {};
  if (lstat(QFile::encodeName(path).constData(), &status) != 0) return {};
  QByteArray fingerprint =
      QByteArray::number(status.st_mode) + ' ' + QByteArray::number(status.st_ino) + ' ' +
      QByteArray::number(status.st_size) + ' ' + QByteArray::number(status.st_mtim.tv_sec) + '.' +
      QByteArray::number(status.st_mtim.tv_nsec) + ' ' + QFile::symLinkTarget(path).toUtf8();
  if (S_ISREG(status.st_mode)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      QCryptographicHash hash(QCryptographicHash::Sha256);
      hash.addData(&file);
      fingerprint += ' ' + hash.result().toHex();
    }
  }
  return fingerprint;
}

// A config.ini that is there but cannot be read whole. The program says so at start-up in the
// error box, shows the window with the blank list, and never writes the file: the first close
// says it cannot, the second ends the program. Driven on an X display of the test's own as a
// user would, by the windows' close buttons.
class StartupUnreadableFileTest : public testing::TestWithParam<UnreadableFile>,
                                  protected EfirOnDisplay {};

TEST_P(StartupUnreadableFileTest, SaysSoKeepsTheFileAndStillEnds) {
  ASSERT_FALSE(server_.Name().isEmpty()) << "no X server";
  GetParam().make(efir_.ConfigPath());
  const QByteArray before = Fingerprint(efir_.ConfigPath());
  // Titled with the application's title, as every error box is.
  const auto isErrorBox = [](const XDisplay::Window& window) {
    return window.dialog && window.title == "efir";
  };
  ASSERT_TRUE(efir_.Start());
  const long long pid = efir_.ProcessId();

  const std::optional<XDisplay::Window> readBox = display_.WaitForWindow(pid, isErrorBox);
  ASSERT_TRUE(readBox) << "no error box at start-up";
  EXPECT_EQ(display_.ShownWindowsOf(pid).size(), 1) << "the box came after the window";
  display_.RequestClose(readBox->id);
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(pid);
  ASSERT_TRUE(window) << "the window did not show";

  display_.RequestClose(window->id);
  const std::optional<XDisplay::Window> writeBox = display_.WaitForWindow(pid, isErrorBox);
  ASSERT_TRUE(writeBox) << "the first close did not say that the file cannot be written";
  display_.RequestClose(writeBox->id);
  ASSERT_TRUE(display_.WaitUntilGone(pid, writeBox->id));
  EXPECT_EQ(display_.ShownWindowsOf(pid).size(), 1)
      << "the window did not stay after the first close";
  EXPECT_EQ(Fingerprint(efir_.ConfigPath()), before);

  display_.RequestClose(window->id);
  ASSERT_TRUE(efir_.WaitForEnd()) << "the second close did not end the program";
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0) << efir_.ErrorOutput().toStdString();
  EXPECT_EQ(Fingerprint(efir_.ConfigPath()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, StartupUnreadableFileTest, testing::ValuesIn(UnreadableFiles()),
                         [](const testing::TestParamInfo<UnreadableFile>& info) {
                           return std::string(info.param.name);
                         });

// The session ends while the start-up's error box waits: the program closes as for any signal
// and ends as soon as the box is gone, instead of showing its window and running on. The close
// may not write the file, so it ends as a signal does after a failed save.
class StartupUnreadableFileSignalTest : public testing::TestWithParam<int>,
                                        protected EfirOnDisplay {};

TEST_P(StartupUnreadableFileSignalTest, EndsTheProgramAfterTheBox) {
  ASSERT_FALSE(server_.Name().isEmpty()) << "no X server";
  ASSERT_TRUE(QDir().mkdir(efir_.ConfigPath()));
  const QByteArray before = Fingerprint(efir_.ConfigPath());
  ASSERT_TRUE(efir_.Start());
  ASSERT_TRUE(display_.WaitForWindow(efir_.ProcessId(), [](const XDisplay::Window& window) {
    return window.dialog;
  })) << "no error box at start-up";

  efir_.Signal(GetParam());
  ASSERT_TRUE(efir_.WaitForEnd()) << "the program ran on after the box";
  EXPECT_TRUE(efir_.EndedNormally());
  const QByteArray errors = efir_.ErrorOutput();
  EXPECT_EQ(efir_.ExitCode(), 1) << errors.toStdString();
  EXPECT_TRUE(errors.contains(("Unable to write to " + efir_.ConfigPath() + ".").toUtf8()))
      << errors.toStdString();
  EXPECT_EQ(Fingerprint(efir_.ConfigPath()), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, StartupUnreadableFileSignalTest,
                         testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
