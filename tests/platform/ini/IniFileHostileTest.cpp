#include <gtest/gtest.h>

#include <cstddef>
#include <random>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray Literal(const char (&text)[N]) {
  return QByteArray(text, N - 1);
}

TEST(IniFileHostileTest, BinaryGarbageReadsAsDefaultsAndStaysBesideAWrite) {
  IniTestFile file;
  std::mt19937 random(1);
  QByteArray garbage(1 << 20, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  file.Write(garbage);
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadInteger("RowCount", "Count", -1), -1);
  ini.WriteInteger("RowCount", "Count", 2);
  const QByteArray written = file.Bytes();
  EXPECT_TRUE(written.endsWith("[RowCount]\nCount=2\n"));
  EXPECT_GT(written.size(), garbage.size());
  EXPECT_EQ(TIniFile(file.Path()).ReadInteger("RowCount", "Count", 0), 2);
}

TEST(IniFileHostileTest, NulBytesAreText) {
  IniTestFile file;
  const QByteArray stored = Literal("[S]\nA=x\0y\n\0\n[T]\nB=1\n");
  file.Write(stored);
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("S", "A", ""), QString::fromUtf8("x\0y", 3));
  EXPECT_EQ(ini.ReadInteger("T", "B", 0), 1);
  ini.WriteInteger("T", "B", 2);
  EXPECT_EQ(file.Bytes(), Literal("[S]\nA=x\0y\n\0\n[T]\nB=2\n"));
}

TEST(IniFileHostileTest, AFiftyMegabyteLine) {
  IniTestFile file;
  const QByteArray line(50 << 20, 'u');
  file.Write("[Channel]\nUrl1=" + line + "\nName1=A\n");
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadString("Channel", "Url1", "").size(), line.size());
  ini.WriteString("Channel", "Name1", "B");
  EXPECT_EQ(file.Bytes(), "[Channel]\nUrl1=" + line + "\nName1=B\n");
}

TEST(IniFileHostileTest, AMillionKeys) {
  constexpr int kKeys = 1000000;
  IniTestFile file;
  QByteArray stored = "[S]\n";
  for (int i = 0; i < kKeys; ++i)
    stored += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
  file.Write(stored);
  TIniFile ini(file.Path());
  EXPECT_EQ(ini.ReadInteger("S", "k999999", 0), 999999);
  EXPECT_EQ(KeyLines(ini, "S").size(), kKeys);
  ini.WriteInteger("S", "K0", -1);
  EXPECT_EQ(file.Bytes().size(), stored.size() + 1);
}

}  // namespace
