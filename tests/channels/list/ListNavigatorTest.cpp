/*
 * Drives the list navigator with keys, wheel steps, presses and drag steps, and checks both the
 * list's cursor and the view's top row. Input goes to the navigator, which changes the list and
 * scrolls the view to match, so the two are built together and compared together. The view shows
 * five full rows, and its row counts include the title row. Leaving a blank entry deletes it, so a
 * move can also change the number of entries and shift the row it was aimed at.
 */
#include "channels/list/ListNavigator.h"

#include <gtest/gtest.h>

#include <string>

#include "ListPattern.h"
#include "channels/list/ChannelList.h"
#include "channels/list/ListViewport.h"

namespace {

constexpr int kFullyVisibleRows = 5;

// The steps build on each other: the view needs the filled list's row count, and it must know how
// many rows fit before it can limit the scroll position.
struct ListWithView {
  ListWithView(std::string_view pattern, int row, int top) {
    FillList(list, pattern, row);
    view.SetFullyVisibleRows(kFullyVisibleRows, list.RowCount());
    view.ScrollTo(top, list.RowCount());
  }
  ChannelList list;
  ListViewport view;
  // Built from the list and the view, so it has to be declared after them.
  ListNavigator navigator{list, view};
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

struct KeyCase {
  const char* label;
  // Owns its text, because some patterns are built at run time by Named.
  std::string pattern;
  int row;
  // First data row in view before the key; the title row is not counted, so 1 is the very top.
  int top;
  int key;
  Qt::KeyboardModifiers modifiers;
  int expectedRow;
  int expectedTop;
  // Tells a plain move from one that added a row or deleted a blank.
  int expectedCount;
  const char* expectedName;  // at the cursor
};

// Entries are named from c0, so row 9 of nine holds c8.
std::string Named(int count) { return std::string(static_cast<size_t>(count), 'n'); }

class ListNavigatorKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ListNavigatorKeyTest, MovesCursorViewAndEntries) {
  const KeyCase& c = GetParam();
  ListWithView subject(c.pattern, c.row, c.top);
  // Keys without an effect, such as F2 or a letter, must also be reported as taken.
  EXPECT_TRUE(subject.navigator.Key(c.key, c.modifiers));
  EXPECT_EQ(subject.list.Row(), c.expectedRow);
  EXPECT_EQ(subject.view.TopRow(), c.expectedTop);
  EXPECT_EQ(subject.list.Count(), c.expectedCount);
  EXPECT_EQ(subject.list.Cells(0, subject.list.Row()), c.expectedName);
}

// The view scrolls just far enough: moving to row 6 with five visible rows gives top 6 - 5 + 1 =
// 2. A page is one row less than the view, so from row 2 and top 1 Page Down gives row 6 and top
// 5. Near the end both are limited: from row 18 and top 15 of 20, they become 20 and 16, not 22
// and 19. Ctrl+Shift with an arrow moves only the view, so the cursor may be left outside it, as
// with row 6 and top 7.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListNavigatorKeyTest,
    testing::Values(
        KeyCase{"DownOnLastNamedRowAddsBlank", "nnn", 3, 1, Qt::Key_Down, kNone, 4, 1, 4, ""},
        KeyCase{"DownOnFreshListAddsNothing", "b", 1, 1, Qt::Key_Down, kNone, 1, 1, 1, ""},
        KeyCase{"DownOnEmptyListAddsNothing", "", 1, 1, Qt::Key_Down, kNone, 1, 1, 0, ""},
        KeyCase{"ShiftDownOnLastRowAddsNothing", "nnn", 3, 1, Qt::Key_Down, kShift, 3, 1, 3, "c2"},
        KeyCase{"DownMovesAndViewFollows", Named(9), 5, 1, Qt::Key_Down, kNone, 6, 2, 9, "c5"},
        KeyCase{"DownFromBlankDeletesIt", "nbnn", 2, 1, Qt::Key_Down, kNone, 2, 1, 3, "c2"},
        KeyCase{"ShiftDownMovesLikeDown", "nnn", 1, 1, Qt::Key_Down, kShift, 2, 1, 3, "c1"},
        KeyCase{"KeypadDownOnLastRowAdds", "nn", 2, 1, Qt::Key_Down, Qt::KeypadModifier, 3, 1, 3,
                ""},
        KeyCase{"RightMovesDown", "nnn", 1, 1, Qt::Key_Right, kNone, 2, 1, 3, "c1"},
        KeyCase{"RightOnLastRowAddsNothing", "nn", 2, 1, Qt::Key_Right, kNone, 2, 1, 2, "c1"},
        KeyCase{"UpStopsAtRowOne", "nnn", 1, 1, Qt::Key_Up, kNone, 1, 1, 3, "c0"},
        KeyCase{"LeftMovesUp", "nnn", 3, 1, Qt::Key_Left, kNone, 2, 1, 3, "c1"},
        KeyCase{"InsertAddsBlankBeforeCurrent", "nnnnn", 3, 1, Qt::Key_Insert, kNone, 3, 1, 6, ""},
        KeyCase{"CtrlInsertToo", "nnn", 2, 1, Qt::Key_Insert, kCtrl, 2, 1, 4, ""},
        KeyCase{"InsertOnBlankDoesNothing", "nbn", 2, 1, Qt::Key_Insert, kNone, 2, 1, 3, ""},
        KeyCase{"CtrlDeleteRemovesCurrent", "nnn", 2, 1, Qt::Key_Delete, kCtrl, 2, 1, 2, "c2"},
        KeyCase{"CtrlDeleteOnLastRowMovesUp", Named(9), 9, 5, Qt::Key_Delete, kCtrl, 8, 4, 8, "c7"},
        KeyCase{"CtrlDeleteOnlyEntry", "n", 1, 1, Qt::Key_Delete, kCtrl, 1, 1, 0, ""},
        KeyCase{"CtrlDeleteOnEmptyList", "", 1, 1, Qt::Key_Delete, kCtrl, 1, 1, 0, ""},
        KeyCase{"DeleteWithoutCtrlDoesNothing", "nnn", 2, 1, Qt::Key_Delete, kNone, 2, 1, 3, "c1"},
        KeyCase{"EscapeDeletesBlank", "nbn", 2, 1, Qt::Key_Escape, kNone, 2, 1, 2, "c2"},
        KeyCase{"EscapeKeepsNamed", "nnn", 2, 1, Qt::Key_Escape, kNone, 2, 1, 3, "c1"},
        KeyCase{"CtrlUpGoesToRowOne", Named(9), 8, 4, Qt::Key_Up, kCtrl, 1, 1, 9, "c0"},
        KeyCase{"CtrlDownGoesToLastRow", Named(9), 2, 1, Qt::Key_Down, kCtrl, 9, 5, 9, "c8"},
        KeyCase{"CtrlDownOnLastRowAddsNothing", "nn", 2, 1, Qt::Key_Down, kCtrl, 2, 1, 2, "c1"},
        KeyCase{"HomeGoesToRowOne", Named(9), 7, 3, Qt::Key_Home, kNone, 1, 1, 9, "c0"},
        KeyCase{"CtrlHomeToo", Named(9), 7, 3, Qt::Key_Home, kCtrl, 1, 1, 9, "c0"},
        KeyCase{"EndGoesToLastRow", Named(9), 1, 1, Qt::Key_End, kNone, 9, 5, 9, "c8"},
        KeyCase{"CtrlEndToo", Named(9), 1, 1, Qt::Key_End, kCtrl, 9, 5, 9, "c8"},
        KeyCase{"PageDownMovesByTheView", Named(20), 2, 1, Qt::Key_PageDown, kNone, 6, 5, 20, "c5"},
        KeyCase{"PageDownStopsAtTheEnd", Named(20), 18, 15, Qt::Key_PageDown, kNone, 20, 16, 20,
                "c19"},
        KeyCase{"PageUpMovesByTheView", Named(20), 10, 8, Qt::Key_PageUp, kNone, 6, 4, 20, "c5"},
        KeyCase{"PageUpStopsAtRowOne", Named(20), 3, 2, Qt::Key_PageUp, kNone, 1, 1, 20, "c0"},
        KeyCase{"PageDownInAShortList", "nnn", 1, 1, Qt::Key_PageDown, kNone, 3, 1, 3, "c2"},
        KeyCase{"PageDownOnOneRowListStays", "n", 1, 1, Qt::Key_PageDown, kNone, 1, 1, 1, "c0"},
        KeyCase{"CtrlPageUpGoesToTopRow", Named(20), 9, 6, Qt::Key_PageUp, kCtrl, 6, 6, 20, "c5"},
        KeyCase{"CtrlPageDownGoesToLastFullRow", Named(20), 6, 6, Qt::Key_PageDown, kCtrl, 10, 6,
                20, "c9"},
        KeyCase{"CtrlShiftDownScrollsOnly", Named(20), 6, 6, Qt::Key_Down, kCtrlShift, 6, 7, 20,
                "c5"},
        KeyCase{"CtrlShiftUpScrollsOnly", Named(20), 6, 6, Qt::Key_Up, kCtrlShift, 6, 5, 20, "c5"},
        KeyCase{"CtrlShiftUpAtTheTopStays", Named(20), 2, 1, Qt::Key_Up, kCtrlShift, 2, 1, 20,
                "c1"},
        KeyCase{"CtrlShiftDownAtTheEndStays", Named(20), 18, 16, Qt::Key_Down, kCtrlShift, 18, 16,
                20, "c17"},
        KeyCase{"CtrlShiftDownOnLastRowAddsNothing", Named(20), 20, 16, Qt::Key_Down, kCtrlShift,
                20, 16, 20, "c19"},
        KeyCase{"CtrlLeftDoesNothing", "nnn", 2, 1, Qt::Key_Left, kCtrl, 2, 1, 3, "c1"},
        KeyCase{"CtrlRightDoesNothing", "nnn", 2, 1, Qt::Key_Right, kCtrl, 2, 1, 3, "c1"},
        KeyCase{"EnterDoesNothing", "nnn", 2, 1, Qt::Key_Return, kNone, 2, 1, 3, "c1"},
        KeyCase{"F2DoesNothing", "nnn", 2, 1, Qt::Key_F2, kNone, 2, 1, 3, "c1"},
        KeyCase{"LetterDoesNothing", "nbn", 2, 1, Qt::Key_A, kNone, 2, 1, 3, ""}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST(ListNavigatorTest, TabAndBacktabAreNotTaken) {
  ListWithView subject("nnn", 2, 1);
  // Tab and Backtab are the exception to keys being taken: the navigator returns false and leaves
  // the cursor alone.
  EXPECT_FALSE(subject.navigator.Key(Qt::Key_Tab, Qt::NoModifier));
  EXPECT_FALSE(subject.navigator.Key(Qt::Key_Backtab, Qt::ShiftModifier));
  EXPECT_EQ(subject.list.Row(), 2);
}

TEST(ListNavigatorTest, AddFillsTheBlankThatInsertMade) {
  ListWithView subject("nnnnn", 3, 1);
  // Puts a blank at row 3, under the cursor, and pushes c2 down to row 4.
  subject.navigator.Key(Qt::Key_Insert, Qt::NoModifier);
  // Append mode fills a blank current row, so the result is row 3 and the count stays at six.
  EXPECT_EQ(subject.list.InsertRow("X", "x", true), 3);
  EXPECT_EQ(subject.list.Count(), 6);
  EXPECT_EQ(subject.list.Cells(0, 3), "X");
  EXPECT_EQ(subject.list.Cells(0, 4), "c2");
}

TEST(ListNavigatorTest, CtrlDeleteOnTheOnlyEntryThenDoesNothing) {
  ListWithView subject("n", 1, 1);
  subject.navigator.Key(Qt::Key_Delete, Qt::ControlModifier);
  // The list is empty now, and deleting its row 1 directly would raise the grid error, so the
  // navigator must not pass this key on.
  subject.navigator.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(subject.list.Count(), 0);
  EXPECT_EQ(subject.list.RowCount(), 2);
}

TEST(ListNavigatorTest, WheelMovesOneRowPerNotchWithinTheRowsAndNeverAdds) {
  ListWithView subject(Named(9), 2, 1);
  // Positive steps go down: 2 + 3 = 5.
  subject.navigator.Wheel(3);
  EXPECT_EQ(subject.list.Row(), 5);
  // Stops at row 9 without adding a blank, unlike the Down key on a named last row.
  subject.navigator.Wheel(10);
  EXPECT_EQ(subject.list.Row(), 9);
  EXPECT_EQ(subject.view.TopRow(), 5);
  EXPECT_EQ(subject.list.Count(), 9);
  subject.navigator.Wheel(-20);
  EXPECT_EQ(subject.list.Row(), 1);
  EXPECT_EQ(subject.view.TopRow(), 1);
}

TEST(ListNavigatorTest, PressMovesOnlyToDataRows) {
  ListWithView subject("nbnn", 2, 1);
  // The cursor is on a blank, so the count exposes a wrong move: leaving row 2 would delete it.
  // Row 0 is the title, 5 is past the end and 2 is where the cursor already is.
  for (const int row : {0, -1, 5, 2}) subject.navigator.Press(row);
  EXPECT_EQ(subject.list.Count(), 4);
  subject.navigator.Press(4);
  // Row 4 was pressed, but the deleted blank brings c3 up to row 3.
  EXPECT_EQ(subject.list.Row(), 3);
  EXPECT_EQ(subject.list.Cells(0, 3), "c3");
}

TEST(ListNavigatorTest, DragStepsMoveOneRowAndTheViewFollows) {
  ListWithView subject(Named(9), 5, 1);
  subject.navigator.DragStep(1);
  EXPECT_EQ(subject.list.Row(), 6);
  EXPECT_EQ(subject.view.TopRow(), 2);
  // More steps than there are rows above, to show that the cursor stops at row 1.
  for (int i = 0; i < 10; ++i) subject.navigator.DragStep(-1);
  EXPECT_EQ(subject.list.Row(), 1);
  EXPECT_EQ(subject.view.TopRow(), 1);
}

TEST(ListViewportTest, KeepsTheTopRowWithinTheRows) {
  ListViewport view;
  // The 21 includes the title row, which leaves 20 data rows.
  view.SetFullyVisibleRows(5, 21);
  view.ScrollTo(100, 21);
  // The highest useful top row is 20 - 5 + 1 = 16, which puts the last row at the bottom of the
  // view.
  EXPECT_EQ(view.TopRow(), 16);
  EXPECT_EQ(view.LastFullyVisibleRow(21), 20);
  // A taller view pulls the top row back at once, to 20 - 10 + 1 = 11, without another scroll.
  view.SetFullyVisibleRows(10, 21);
  EXPECT_EQ(view.TopRow(), 11);
  // Three data rows fit into ten, so there is nothing to scroll.
  view.ScrollTo(5, 4);
  EXPECT_EQ(view.TopRow(), 1);
  EXPECT_EQ(view.LastFullyVisibleRow(4), 3);
  // The page follows the rows actually shown, 3 - 1 = 2, not the ten that would fit.
  EXPECT_EQ(view.PageRows(4), 2);
  view.SetFullyVisibleRows(0, 21);
  // Even when no row fits completely, a page key still moves by one row.
  EXPECT_EQ(view.PageRows(21), 1);
}

}  // namespace
