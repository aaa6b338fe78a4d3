/*
 * Runs ParseIniInteger over a table of texts, each with the number it must give. A text that
 * breaks the format or the range gives the caller's default, never a partial number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "platform/ini/IniFile.h"

namespace {

struct IntegerCase {
  // UTF-16, so that a row can hold the full-width digit U+FF11, which must not count as a digit.
  const char16_t* text;
  int expected;
};

void PrintTo(const IntegerCase& integerCase, std::ostream* out) {
  *out << '"' << QString::fromUtf16(integerCase.text).toStdString() << '"';
}

// No row that parses gives 99, so this result can only mean the fallback.
constexpr int kDefault = 99;

// Decimal values past the range fall back, while hexadecimal ones wrap: $FFFFFFFF is -1, and the
// minus sign then makes it 1. Negating $80000000 gives INT_MIN again.
const IntegerCase kIntegerCases[] = {
    // Decimal, the sign and the 32-bit range.
    {u"0", 0},
    {u"123", 123},
    {u"-0", 0},
    {u"+7", 7},
    {u"-7", -7},
    {u"000000000000000000012", 12},
    {u"2147483647", INT_MAX},
    {u"-2147483648", INT_MIN},
    {u"2147483648", kDefault},
    {u"-2147483649", kDefault},
    {u"99999999999999999999", kDefault},
    // Only U+0020 spaces lead; nothing may follow.
    {u"   42", 42},
    {u"\t42", kDefault},
    {u"42 ", kDefault},
    {u"- 42", kDefault},
    {u"3a", kDefault},
    {u"1.5", kDefault},
    {u"\uFF11", kDefault},
    {u"", kDefault},
    {u"   ", kDefault},
    {u"-", kDefault},
    {u"+-1", kDefault},
    {u"--1", kDefault},
    // Hexadecimal prefixes.
    {u"$4", 4},
    {u"0x4", 4},
    {u"0X1f", 31},
    {u"x10", 16},
    {u"X10", 16},
    {u"  -$10", -16},
    {u"$", kDefault},
    {u"0x", kDefault},
    {u"x", kDefault},
    {u"$ 1", kDefault},
    {u"0x-1", kDefault},
    {u"$+1", kDefault},
    {u"0xG", kDefault},
    {u"$1 ", kDefault},
    // Eight significant digits, wrapping to negative; leading zeros do not count.
    {u"$7FFFFFFF", INT_MAX},
    {u"$80000000", INT_MIN},
    {u"$FFFFFFFF", -1},
    {u"-$FFFFFFFF", 1},
    {u"-$80000000", INT_MIN},
    {u"0x0000000FFFFFFFF", -1},
    {u"$000000001", 1},
    {u"$100000000", kDefault},
};

class ParseIniIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, FollowsTheIniIntegerRule) {
  const QString text = QString::fromUtf16(GetParam().text);
  EXPECT_EQ(ParseIniInteger(text, kDefault), GetParam().expected) << text.toStdString();
}

// The tests are numbered, as texts such as "-7" cannot be test names; PrintTo shows the text
// instead.
INSTANTIATE_TEST_SUITE_P(Table, ParseIniIntegerTest, testing::ValuesIn(kIntegerCases));

}  // namespace
