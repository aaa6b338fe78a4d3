#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <new>
#include <ostream>
#include <random>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"
#include "support/UnreadableFiles.h"

namespace {

const QByteArray kStored = "[RowCount]\nCount=2\n[Channel]\nName1=A\nUrl1=u\n";
// Large enough to pass any file size limit a trap sets.
const QString kLargeValue(100000, u'x');

void SetMode(const QString& path, mode_t mode) {
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
}

void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, bytes == RLIM_INFINITY ? SIG_DFL : SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes == RLIM_INFINITY ? limit.rlim_max : bytes;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// A way the file cannot be replaced, and how to undo it.
struct Trap {
  const char* name;
  std::function<void(const IniTestFile&)> set;
  std::function<void(const IniTestFile&)> release;
};

void PrintTo(const Trap& trap, std::ostream* out) { *out << trap.name; }

const Trap kTraps[] = {
    {"ReadOnlyFile", [](const IniTestFile& file) { SetMode(file.Path(), 0444); },
     [](const IniTestFile& file) { SetMode(file.Path(), 0644); }},
    {"ReadOnlyFolder", [](const IniTestFile& file) { SetMode(file.FolderPath(), 0555); },
     [](const IniTestFile& file) { SetMode(file.FolderPath(), 0755); }},
    {"FullDisk", [](const IniTestFile&) { LimitFileSize(4096); },
     [](const IniTestFile&) { LimitFileSize(RLIM_INFINITY); }},
};

class IniFileTrapTest : public testing::TestWithParam<Trap> {
 protected:
  void SetUp() override {
    file_.Write(kStored);
    GetParam().set(file_);
  }
  void TearDown() override {
    if (!released_) GetParam().release(file_);
  }
  void Release() {
    GetParam().release(file_);
    released_ = true;
  }

  IniTestFile file_;
  bool released_ = false;
};

TEST_P(IniFileTrapTest, LeavesTheOldFileAndThrows) {
  TIniFile ini(file_.Path());
  EXPECT_EQ(ini.ReadString("Channel", "Name1", ""), "A");
  ExpectUnableToWrite(file_.Path(), [&] { ini.WriteString("Channel", "Name1", kLargeValue); });
  ExpectUnableToWrite(file_.Path(), [&] {
    ini.BeginUpdate();
    ini.WriteInteger("RowCount", "Count", 3);
    ini.EraseSection("Channel");
    ini.WriteString("Channel", "Name1", kLargeValue);
    ini.UpdateFile();
  });
  EXPECT_EQ(file_.Bytes(), kStored);
  EXPECT_EQ(ini.ReadString("Channel", "Name1", ""), "A");
  EXPECT_EQ(QDir(file_.FolderPath()).entryList(QDir::Files), QStringList{"config.ini"});

  // The failed update is over: what it collected is gone, and a later save can succeed.
  Release();
  ini.UpdateFile();
  EXPECT_EQ(file_.Bytes(), kStored);
  ini.WriteString("Channel", "Name1", "B");
  EXPECT_EQ(TIniFile(file_.Path()).ReadString("Channel", "Name1", ""), "B");
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileTrapTest, testing::ValuesIn(kTraps),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that is there but that the store does not read whole: it is refused at once, without
// blocking, and never replaced, even once something readable has taken its place.
class IniFileUnreadableTest : public testing::TestWithParam<UnreadableFile> {};

TEST_P(IniFileUnreadableTest, IsRefusedAndNeverReplaced) {
  IniTestFile file;
  GetParam().make(file.Path());
  TIniFile ini(file.Path());
  ExpectIniFileError("Unable to read " + file.Path(),
                     [&] { ini.ReadInteger("RowCount", "Count", 0); });
  EXPECT_TRUE(ini.Unreadable());
  ExpectUnableToWrite(file.Path(), [&] { ini.WriteInteger("RowCount", "Count", 2); });

  // A readable file in its place does not make the store write over what it never read.
  QFile::remove(file.Path());
  QDir().rmdir(file.Path());
  file.Write(kStored);
  ExpectUnableToWrite(file.Path(), [&] {
    ini.BeginUpdate();
    ini.EraseSection("Channel");
    ini.UpdateFile();
  });
  ExpectIniFileError("Unable to read " + file.Path(),
                     [&] { ini.ReadString("Channel", "Name1", ""); });
  EXPECT_EQ(file.Bytes(), kStored);
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileUnreadableTest, testing::ValuesIn(UnreadableFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

long long VirtualMemoryBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ')[0].toLongLong() << 10;
  return -1;
}

// Reading a file takes a few times its size; where that much memory cannot be had, the read
// fails like any other unreadable file instead of ending the program.
TEST(IniFileFailureTest, AFileTooLargeForMemoryIsUnreadable) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's allocator ends the process where memory runs out";
#endif
  IniTestFile file;
  file.Write("[S]\nK=" + QByteArray(64 << 20, 'v') + "\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlim_t bytes = static_cast<rlim_t>(VirtualMemoryBytes() + (96 << 20));
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    TIniFile ini(file.Path());
    try {
      ini.ReadString("S", "K", "");
    } catch (const EIniFileException&) {
      _exit(ini.Unreadable() ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the read ended the process";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The caller's copy of the values is part of reading the file: where it runs out of memory,
// the file was not read whole, and the store does not write over it.
TEST(IniFileFailureTest, MemoryThatRunsOutInTheCallersReadMakesTheFileUnreadable) {
  IniTestFile file;
  file.Write(kStored);
  TIniFile ini(file.Path());
  ExpectIniFileError("Unable to read " + file.Path(), [&] {
    ini.ReadInto([&] {
      EXPECT_EQ(ini.ReadString("Channel", "Name1", ""), "A");
      throw std::bad_alloc();
    });
  });
  EXPECT_TRUE(ini.Unreadable());
  ExpectUnableToWrite(file.Path(), [&] { ini.WriteInteger("RowCount", "Count", 3); });
  EXPECT_EQ(file.Bytes(), kStored);
}

TEST(IniFileFailureTest, TheMessageNamesTheFullPath) {
  IniTestFile file;
  file.Write(kStored);
  SetMode(file.Path(), 0444);
  const QString relative = QDir::current().relativeFilePath(file.Path());
  ASSERT_TRUE(QFileInfo(relative).isRelative());
  TIniFile ini(relative);
  ExpectUnableToWrite(QFileInfo(file.Path()).absoluteFilePath(),
                      [&] { ini.WriteInteger("RowCount", "Count", 3); });
}

// A writer killed at random moments leaves the old file or a new one, never a mix.
TEST(IniFileFailureTest, AKillLeavesAWholeFile) {
  const QString first(1 << 20, u'a');
  const QString second(1 << 20, u'b');
  const QByteArray firstFile = "[S]\nK=" + first.toUtf8() + "\n";
  const QByteArray secondFile = "[S]\nK=" + second.toUtf8() + "\n";
  IniTestFile file;
  file.Write(firstFile);
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      TIniFile ini(file.Path());
      for (int i = 0;; ++i) {
        ini.WriteString("S", "K", i % 2 ? first : second);
        if (write(written[1], "w", 1) != 1) _exit(1);
      }
    }
    // Killed after its first whole write, somewhere inside a later one.
    char done = 0;
    EXPECT_EQ(read(written[0], &done, 1), 1);
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(written[0]);
    close(written[1]);
    const QByteArray bytes = file.Bytes();
    ASSERT_TRUE(bytes == firstFile || bytes == secondFile) << "round " << round;
  }
}

}  // namespace
