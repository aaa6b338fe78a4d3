/*
 * Checks how a child widget's geometry follows its parent's size under each combination of
 * anchored edges. A control is placed in a 100 x 100 parent, given its anchors, and compared after
 * the parent is resized.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/forms/Anchors.h"

namespace {

struct AnchorCase {
  const char* label;
  Anchors anchors;
  QSize growth;
  QRect expected;  // from (10, 20, 30, 40) in a 100 x 100 parent
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.label; }

class AnchorsTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorsTest, KeepsDistancesToAnchoredEdges) {
  const AnchorCase& c = GetParam();
  QWidget parent;
  parent.resize(100, 100);
  QWidget control(&parent);
  control.setGeometry(10, 20, 30, 40);
  SetAnchors(&control, c.anchors);
  parent.show();

  // With Left and Right anchored and a growth of 50, the right margin stays 60, so the width goes
  // from 30 to 80. The height stays 40, as neither vertical edge is anchored to the bottom.
  parent.resize(QSize(100, 100) + c.growth);
  EXPECT_EQ(control.geometry(), c.expected);
}

constexpr auto kAll = Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom;

INSTANTIATE_TEST_SUITE_P(
    Edges, AnchorsTest,
    testing::Values(
        AnchorCase{"LeftTopStays", Anchor::Left | Anchor::Top, {50, 60}, {10, 20, 30, 40}},
        AnchorCase{"RightBottomMoves", Anchor::Right | Anchor::Bottom, {50, 60}, {60, 80, 30, 40}},
        AnchorCase{"LeftRightStretches", Anchor::Left | Anchor::Right, {50, 60}, {10, 20, 80, 40}},
        AnchorCase{"TopBottomStretches", Anchor::Top | Anchor::Bottom, {50, 60}, {10, 20, 30, 100}},
        AnchorCase{"AllGrows", kAll, {50, 60}, {10, 20, 80, 100}},
        AnchorCase{"AllShrinks", kAll, {-20, -30}, {10, 20, 10, 10}},
        AnchorCase{
            "RightBottomMovesBack", Anchor::Right | Anchor::Bottom, {-5, -10}, {5, 10, 30, 40}},
        AnchorCase{"NeverNegative", kAll, {-90, -90}, {10, 20, 0, 0}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.label); });

TEST(AnchorsRepeatTest, ReturnsToTheStartWithoutDrift) {
  QWidget parent;
  parent.resize(100, 100);
  QWidget control(&parent);
  control.setGeometry(10, 20, 30, 40);
  SetAnchors(&control, kAll);
  parent.show();
  // At 20 x 20 the width would be 30 - 80 = -50 and is held at 0. Steps that built on that clamped
  // size could not get back to 30, so the distances must come from the starting layout.
  for (const QSize size : {QSize(20, 20), QSize(300, 250), QSize(35, 70), QSize(100, 100)}) {
    parent.resize(size);
  }
  EXPECT_EQ(control.geometry(), QRect(10, 20, 30, 40));
}

}  // namespace
