#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <csignal>
#include <functional>

#include "platform/ini/IniFile.h"
#include "support/ChannelFileText.h"
#include "support/EfirCopy.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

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

struct HostileCase {
  const char* name;
  std::function<QByteArray()> file;
  // What the file the program wrote at close must show; nothing beyond a clean end when empty.
  std::function<void(const TIniFile& saved)> check;
};

void PrintTo(const HostileCase& testCase, std::ostream* out) { *out << testCase.name; }

class StartupHostileFileTest : public testing::TestWithParam<HostileCase> {};

// The program starts, stays responsive to the session's end, saves and ends cleanly.
TEST_P(StartupHostileFileTest, StartsAndEndsCleanly) {
  TempFolder folder;
  EfirCopy efir(folder.Path());
  WriteWholeFile(efir.ConfigPath(), GetParam().file());
  ASSERT_TRUE(efir.Start());
  ASSERT_TRUE(efir.WaitUntilIdle()) << "start-up did not settle";
  efir.Signal(SIGTERM);
  ASSERT_TRUE(efir.WaitForEnd());
  ASSERT_TRUE(efir.EndedNormally()) << efir.ErrorOutput().toStdString();
  EXPECT_EQ(efir.ExitCode(), 0) << efir.ErrorOutput().toStdString();
  const TIniFile saved(efir.ConfigPath());
  EXPECT_GE(saved.ReadInteger("RowCount", "Count", 0), 2);
  if (GetParam().check) GetParam().check(saved);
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
                    [](const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadString("Channel", "Url1", {}), "u");
                      EXPECT_FALSE(saved.ReadString("Channel", "Name1", {}).isEmpty());
                    }},
        HostileCase{"NulBytes",
                    [] {
                      return Bytes(
                          "[RowCount]\nCount=3\n[Channel]\nName1=a\0b\nUrl1=u\n"
                          "Name2=B\nUrl2=v\0\0\n");
                    },
                    [](const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadString("Channel", "Name2", {}), "B");
                    }},
        HostileCase{"FiftyMegabyteLine",
                    [] {
                      return "[RowCount]\nCount=2\n[Channel]\nName1=" + QByteArray(50 << 20, 'n') +
                             "\nUrl1=u\n";
                    },
                    [](const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadString("Channel", "Name1", {}).size(), 50 << 20);
                      EXPECT_EQ(saved.ReadString("Channel", "Url1", {}), "u");
                    }},
        HostileCase{"MillionKeys", [] { return ManyKeys(500'000); },
                    [](const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 500'001);
                      EXPECT_EQ(saved.ReadString("Channel", "Url500000", {}), "u500000");
                    }},
        HostileCase{
            "HugeCount",
            [] { return QByteArray("[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\n"); },
            [](const TIniFile& saved) { EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 2); }},
        HostileCase{"HugeCountWithStrayKey",
                    [] {
                      return QByteArray(
                          "[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\n"
                          "Name999999999=x\n");
                    },
                    [](const TIniFile& saved) {
                      EXPECT_EQ(saved.ReadInteger("RowCount", "Count", 0), 1'000'001);
                    }}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
