/*
 * Checks that DecodeText turns UTF-16 bytes with a byte order mark into well-formed text,
 * whichever byte order they use. Each case is decoded once, compared with the expected text, then
 * taken through UTF-8 and back.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/text/TextDecoding.h"

namespace {

struct SurrogateCase {
  const char* label;
  QByteArray bytes;  // UTF-16 with a mark
  QString text;
};

void PrintTo(const SurrogateCase& c, std::ostream* os) { *os << c.label; }

class TextDecodingTest : public testing::TestWithParam<SurrogateCase> {};

// Such a text could not be written out as UTF-8 and come back the same.
TEST_P(TextDecodingTest, AnUnpairedSurrogateBecomesAReplacementCharacter) {
  const QString text = DecodeText(GetParam().bytes);
  EXPECT_EQ(text, GetParam().text);
  // Guards the expected texts as well: one with a lone surrogate in it would not survive the round
  // trip.
  EXPECT_EQ(QString::fromUtf8(text.toUtf8()), text);
}

const QString kReplaced = QStringLiteral("a\uFFFDb");

// The lengths are explicit because the bytes hold zeros, at which a plain C string would end: 8 is
// the mark and three units of two bytes. The literals are split so that an a or b after a hex
// escape is not read as one more hex digit. In the last case the units D83D and DE00 form a pair
// and give the single character U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Utf16, TextDecodingTest,
    testing::Values(SurrogateCase{"high_alone_little_endian",
                                  QByteArray("\xFF\xFE"
                                             "a\0\x6E\xDB"
                                             "b\0",
                                             8),
                                  kReplaced},
                    SurrogateCase{"low_alone_big_endian", QByteArray("\xFE\xFF\0a\xDC\x01\0b", 8),
                                  kReplaced},
                    SurrogateCase{"high_at_the_end",
                                  QByteArray("\xFF\xFE"
                                             "a\0\x3D\xD8",
                                             6),
                                  QStringLiteral("a\uFFFD")},
                    SurrogateCase{"pair_kept",
                                  QByteArray("\xFF\xFE"
                                             "a\0\x3D\xD8\x00\xDE",
                                             8),
                                  QStringLiteral("a\U0001F600")}),
    [](const testing::TestParamInfo<SurrogateCase>& info) { return info.param.label; });

}  // namespace
