/*
 * Feeds the store content that is not proper INI text, random bytes and embedded NULs, and checks
 * that reads still give a result and that a write leaves the foreign content in place. Files are
 * compared as raw bytes, since a string comparison could stop at a NUL.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>

#include "IniTestFile.h"
#include "platform/ini/IniFile.h"

namespace {

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray Literal(const char (&text)[N]) {
  // N counts the literal's closing NUL, which is dropped. Passing the length keeps the inner NULs.
  return QByteArray(text, N - 1);
}

TEST(IniFileHostileTest, BinaryGarbageReadsAsDefaultsAndStaysBesideAWrite) {
  IniTestFile file;
  // The fixed seed makes the garbage the same on each run.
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

}  // namespace
