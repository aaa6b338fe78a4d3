/*
 * Pins the arithmetic that turns a design made at one font size and resolution into pixels on
 * screen: the height of a text line, the window font's pixel size per dpi, and rectangles scaled
 * by a ratio of text heights. The expected numbers are rounded results, so a change of rounding
 * rule shows up here as a difference of one pixel. Tests whose numbers come from Tahoma's own
 * metrics are skipped where that font file is absent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>

#include "platform/forms/DesignScale.h"
#include "platform/forms/TextHeight.h"
#include "platform/forms/WindowFont.h"

namespace {

bool HaveTahoma() { return QFile::exists("/usr/share/wine/fonts/tahoma.ttf"); }

TEST(TextHeightTest, TahomaAtDesignSizeMeasuresThirteenWhereQtSaysEleven) {
  if (!HaveTahoma()) GTEST_SKIP() << "fonts-wine is not installed";
  const QFont font = WindowFont(96);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(font.pixelSize(), 11);
  // By the font's ascent and descent, 11 px gives 11 * 2472 / 2048 = 13.3, so 13, which differs
  // from the height QFontMetrics reports.
  EXPECT_EQ(TextHeight(font), 13);
  EXPECT_EQ(QFontMetrics(font).height(), 11);
}

TEST(TextHeightTest, FollowsPixelSize) {
  if (!HaveTahoma()) GTEST_SKIP() << "fonts-wine is not installed";
  // Tahoma: usWinAscent 2049 + usWinDescent 423 over 2048 units per em.
  for (const auto& [pixels, height] : {std::pair{14, 17}, {16, 19}, {22, 27}}) {
    QFont font = WindowFont(96);
    font.setPixelSize(pixels);
    EXPECT_EQ(TextHeight(font), height) << pixels << " px";
  }
}

TEST(TextHeightTest, ScopedHeightOverridesAndRestores) {
  const QFont font = WindowFont(96);
  const int measured = TextHeight(font);
  {
    ScopedTextHeight sixteen(16);
    EXPECT_EQ(TextHeight(font), 16);
  }
  // Compared with the height measured beforehand, not with a fixed number, so this test needs no
  // particular font.
  EXPECT_EQ(TextHeight(font), measured);
}

TEST(WindowFontTest, HeightFollowsDotsPerInch) {
  // The size is 11 * dpi / 96 rounded: 120 dpi gives 13.75, so 14, and 144 dpi gives 16.5, so 17.
  for (const auto& [dpi, pixels] : {std::pair{96, 11}, {120, 14}, {144, 17}, {192, 22}}) {
    EXPECT_EQ(WindowFont(dpi).pixelSize(), pixels) << dpi << " dpi";
  }
}

TEST(DesignScaleTest, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  // The halves decide the rule: 11 * 144 / 96 = 16.5 becomes 17, -16.5 becomes -17, and 5 / -2 =
  // -2.5 becomes -3.
  for (const Case& c : {Case{11, 144, 96, 17}, Case{-11, 144, 96, -17}, Case{532, 16, 13, 655},
                        Case{523, 11, 13, 443}, Case{7, 1, 2, 4}, Case{5, 1, -2, -3}}) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(DesignScaleTest, ControlsThatMeetKeepMeeting) {
  const DesignScale scale(13, 16);
  const QRect first = scale.Apply(QRect(367, 491, 75, 25));
  const QRect second = scale.Apply(QRect(442, 491, 75, 25));
  // QRect's right() is left + width - 1, hence the + 1. The left edges 367 and 442 scale by 16/13
  // to 452 and 544, so the first control must come out exactly 92 wide.
  EXPECT_EQ(first.right() + 1, second.left());
  EXPECT_EQ(scale.Apply(QRect(8, 8, 515, 337)), QRect(10, 10, 634, 415));
}

}  // namespace
