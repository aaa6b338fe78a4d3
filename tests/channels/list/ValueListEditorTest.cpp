/*
 * Drives a real TValueListEditor in a shown window with synthetic keys, clicks, drags and wheel
 * events, then checks the cursor row, the top row, the scroll bar and the column widths. The
 * fixture builds the window anew for each test, and RowPoint turns row numbers into viewport
 * points by the current top row, so a point has to be computed after the scrolling that precedes
 * its use. Row 0 is the title, hence RowCount is one more than the number of entries. A
 * parameterised fixture repeats one wheel gesture over several widgets, with and without the
 * focus.
 */
#include "channels/list/ValueListEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <string>

namespace {

constexpr int kRowPitch = 19;  // default row height 18 and one grid line

// The list as the window lays it out, beside a control that can take the focus from it.
class ValueListEditorTest : public testing::Test {
 protected:
  ValueListEditorTest() {
    stranger_.resize(100, 100);
    stranger_.show();
    window_.resize(540, 200);
    list_ = new TValueListEditor(&window_);
    list_->setGeometry(9, 10, 515, 125);
    list_->SetTitleCaptions(QStringLiteral("Название канала"), QStringLiteral("URL адрес канала"));
    list_->SetColWidth(0, 178);
    list_->SetColWidth(1, 331);
    list_->SetDefaultRowHeight(18);
    other_ = new QLineEdit(&window_);
    other_->setGeometry(9, 150, 100, 20);
    window_.show();
    // hasFocus() is false in an inactive window, so the focus checks need this one activated and
    // waited for. The wait uses EXPECT because GoogleTest's ASSERT macros cannot be used in a
    // constructor.
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // The first insertion takes over the blank row of a fresh list: three channels give a RowCount
  // of 4, not 5. After one call, channel i stands in row i + 1.
  void AddChannels(int count) {
    for (int i = 0; i < count; ++i) {
      list_->InsertRow(QStringLiteral("c%1").arg(i), QStringLiteral("u%1").arg(i), true);
    }
  }

  QWidget* Viewport() const { return list_->viewport(); }
  // The title fills the first 19 pixels: row 3 with row 1 on top gives y = 19 * 3 + 9 = 66, the
  // middle of that row, and with row 3 on top it gives 28.
  QPoint RowPoint(int row, int x = 40) const {
    return {x, kRowPitch * (1 + row - list_->TopRow()) + kRowPitch / 2};
  }

  void Wheel(int delta) { WheelOver(Viewport(), RowPoint(1), delta); }

  // A user's wheel event: the window system hands it to the widget under the pointer.
  static void WheelOver(QWidget* target, QPointF at, int delta) {
    // Qt counts 120 units to a notch, negative for turning down, so -240 is two notches down.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  void DragTitleRow(int from, int to) {
    const int titleY = kRowPitch / 2;
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(from, titleY));
    QTest::mouseMove(Viewport(), QPoint(to, titleY));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(to, titleY));
  }

  QWidget stranger_;  // another window of the program
  QWidget window_;
  // Owned by window_, its parent, as is other_.
  TValueListEditor* list_ = nullptr;
  QLineEdit* other_ = nullptr;
};

TEST_F(ValueListEditorTest, KeysAddAndRemoveBlankRows) {
  AddChannels(3);
  list_->setFocus();
  QTest::keyClick(list_, Qt::Key_End);
  // Down on the last row appends a blank one, so the count goes from 4 to 5; Escape takes it away
  // again and the cursor falls back to row 3.
  QTest::keyClick(list_, Qt::Key_Down);
  EXPECT_EQ(list_->RowCount(), 5);
  EXPECT_EQ(list_->Row(), 4);
  QTest::keyClick(list_, Qt::Key_Escape);
  EXPECT_EQ(list_->RowCount(), 4);
  EXPECT_EQ(list_->Row(), 3);
  QTest::keyClick(list_, Qt::Key_Home);
  QTest::keyClick(list_, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(list_->RowCount(), 3);
  EXPECT_EQ(list_->Cells(0, 1), "c1");
}

TEST_F(ValueListEditorTest, TabMovesTheFocusOn) {
  AddChannels(3);
  list_->setFocus();
  QTest::keyClick(list_, Qt::Key_Tab);
  EXPECT_TRUE(other_->hasFocus());
  QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(list_->hasFocus());
  EXPECT_EQ(list_->Row(), 1);
}

TEST_F(ValueListEditorTest, LeftPressOnARowMovesTheCursorElsewhereNot) {
  AddChannels(4);
  other_->setFocus();
  QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(3));
  EXPECT_TRUE(list_->hasFocus());
  EXPECT_EQ(list_->Row(), 1);
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(3));
  EXPECT_EQ(list_->Row(), 3);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(40, kRowPitch / 2));  // title
  // The last of four rows ends at y = 94; this point is at 19 * 5 + 9 = 104.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(5));  // below the last row
  EXPECT_EQ(list_->Row(), 3);
}

TEST_F(ValueListEditorTest, DraggingPastTheViewScrollsRowByRow) {
  AddChannels(20);
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, RowPoint(2));
  QTest::mouseMove(Viewport(), RowPoint(4));
  EXPECT_EQ(list_->Row(), 4);
  // Holding the pointer here scrolls on without further mouse events, so the row is polled while
  // the event loop runs. Five rows fit below the title: with the cursor on row 8, row 4 is on top.
  QTest::mouseMove(Viewport(), QPoint(40, Viewport()->height() - 1));
  QTRY_VERIFY_WITH_TIMEOUT(list_->Row() >= 8, 2000);
  EXPECT_EQ(list_->TopRow(), list_->Row() - 4);
  QTest::mouseMove(Viewport(), QPoint(40, -10));
  QTRY_VERIFY_WITH_TIMEOUT(list_->Row() <= 2, 2000);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(40, -10));
  // The release must end the scrolling: 200 ms of running events may not change the row noted
  // here.
  const int row = list_->Row();
  QTest::qWait(200);
  EXPECT_EQ(list_->Row(), row);
  EXPECT_EQ(list_->TopRow(), row);
}

enum class Over { Rows, ScrollBar, OtherControl, Window, OtherWindow };

struct WheelCase {
  const char* label;
  bool listHasFocus;
  Over over;
  int expectedRow;  // after two notches down from row 1
};

class ValueListEditorWheelTest : public ValueListEditorTest,
                                 public testing::WithParamInterface<WheelCase> {
 protected:
  QWidget* Target(Over over) {
    switch (over) {
      case Over::Rows:
        return Viewport();
      case Over::ScrollBar:
        return list_->verticalScrollBar();
      case Over::OtherControl:
        return other_;
      case Over::Window:
        return &window_;
      case Over::OtherWindow:
        return &stranger_;
    }
    return nullptr;
  }
};

TEST_P(ValueListEditorWheelTest, MovesTheCursorOnlyWhileTheListHasTheFocus) {
  const WheelCase& c = GetParam();
  AddChannels(20);
  // The bar appears only once the event loop has handled the new layout.
  QTRY_VERIFY(list_->verticalScrollBar()->isVisible());
  (c.listHasFocus ? static_cast<QWidget*>(list_) : other_)->setFocus();
  ASSERT_EQ(list_->hasFocus(), c.listHasFocus);
  WheelOver(Target(c.over), QPointF(5, 5), -240);
  EXPECT_EQ(list_->Row(), c.expectedRow);
  EXPECT_EQ(list_->TopRow(), 1);
  EXPECT_EQ(list_->verticalScrollBar()->value(), 0);
  EXPECT_EQ(list_->RowCount(), 21);
}

// With the focus in the list, two notches lead from row 1 to row 3 wherever the pointer is in the
// same window. Labels become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Pointer, ValueListEditorWheelTest,
    testing::Values(WheelCase{"OverTheRows", true, Over::Rows, 3},
                    WheelCase{"OverTheScrollBar", true, Over::ScrollBar, 3},
                    WheelCase{"OverAnotherControl", true, Over::OtherControl, 3},
                    WheelCase{"OverTheWindow", true, Over::Window, 3},
                    WheelCase{"OverAnotherWindow", true, Over::OtherWindow, 1},
                    WheelCase{"OverTheRowsWithoutFocus", false, Over::Rows, 1},
                    WheelCase{"OverTheScrollBarWithoutFocus", false, Over::ScrollBar, 1},
                    WheelCase{"OverTheFocusedControl", false, Over::OtherControl, 1},
                    WheelCase{"OverTheWindowWithoutFocus", false, Over::Window, 1}),
    [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.label); });

TEST_F(ValueListEditorTest, WheelMovesOneRowPerWholeNotchAndNeverAddsARow) {
  AddChannels(4);
  list_->setFocus();
  Wheel(-240);
  EXPECT_EQ(list_->Row(), 3);
  // Half a notch moves nothing but is remembered: two of -60 make one notch, from row 3 to row 4.
  Wheel(-60);
  EXPECT_EQ(list_->Row(), 3);
  Wheel(-60);
  EXPECT_EQ(list_->Row(), 4);
  // Notches past the last row neither append one, as the Down key does, nor pile up: a single
  // notch back leads to row 3 at once.
  Wheel(-360);
  EXPECT_EQ(list_->RowCount(), 5);
  Wheel(120);
  EXPECT_EQ(list_->Row(), 3);
}

TEST_F(ValueListEditorTest, TitleRowGripResizesTheNameColumnAndRefitsTheAddress) {
  AddChannels(2);
  const int width = Viewport()->width();
  // The 2 is one grid line for each column; both widths and these lines fill the viewport exactly.
  EXPECT_EQ(list_->ColWidth(1), width - 178 - 2);
  const int edge = 178;  // the grid line right of the name column
  // The grip reaches from 3 pixels left of the line to 4 right of it. The width grows by the
  // distance dragged and does not jump to the pointer: 175 to 205 and 182 to 212 both give 178 +
  // 30 = 208.
  for (const int grab : {edge - 3, edge + 4}) {
    DragTitleRow(grab, grab + 30);
    EXPECT_EQ(list_->ColWidth(0), 208) << grab;
    EXPECT_EQ(list_->ColWidth(1), width - 208 - 2) << grab;
    list_->SetColWidth(0, 178);
  }
  for (const int miss : {edge - 4, edge + 5}) {
    DragTitleRow(miss, miss + 30);
    EXPECT_EQ(list_->ColWidth(0), 178) << miss;
  }
  EXPECT_EQ(list_->Row(), 1);
}

TEST_F(ValueListEditorTest, NameColumnEdgeStaysWithinTheListToBeDraggedBack) {
  AddChannels(2);
  const int width = Viewport()->width();
  DragTitleRow(178, width + 200);
  // width - 8, 6 and two grid lines add up to the viewport's width, so the line stays in view and
  // the next drag can grab it at width - 8.
  EXPECT_EQ(list_->ColWidth(0), width - 8);
  EXPECT_EQ(list_->ColWidth(1), 6);
  DragTitleRow(width - 8, 150);
  EXPECT_EQ(list_->ColWidth(0), 150);
  EXPECT_EQ(list_->ColWidth(1), width - 150 - 2);
}

TEST_F(ValueListEditorTest, CtrlShiftUpAndDownScrollTheViewAndLeaveTheCursor) {
  AddChannels(20);
  list_->setFocus();
  QTest::keyClick(list_, Qt::Key_Down);
  QTest::keyClick(list_, Qt::Key_Down);
  for (int i = 0; i < 3; ++i) {
    // The top row goes from 1 to 4 while the cursor stays on row 3, now above the view. The bar's
    // value is the top row less one.
    QTest::keyClick(list_, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  }
  EXPECT_EQ(list_->Row(), 3);
  EXPECT_EQ(list_->TopRow(), 4);
  EXPECT_EQ(list_->verticalScrollBar()->value(), 3);
  QTest::keyClick(list_, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(list_->Row(), 3);
  EXPECT_EQ(list_->TopRow(), 3);
  EXPECT_EQ(list_->verticalScrollBar()->value(), 2);
  // A press on the first row shown lands on what the view shows there.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(3));
  EXPECT_EQ(list_->Row(), 3);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(5));
  EXPECT_EQ(list_->Cells(0, list_->Row()), "c4");
}

TEST_F(ValueListEditorTest, AddressColumnFollowsTheListsWidth) {
  list_->resize(615, 125);
  EXPECT_EQ(list_->ColWidth(0), 178);
  EXPECT_EQ(list_->ColWidth(1), Viewport()->width() - 178 - 2);
  // The address column gets the room left over, so a width set for it does not last.
  list_->SetColWidth(1, 40);
  EXPECT_EQ(list_->ColWidth(1), Viewport()->width() - 178 - 2);
}

TEST_F(ValueListEditorTest, ScrollBarAppearsWithMoreRowsThanFit) {
  AddChannels(3);
  EXPECT_FALSE(list_->verticalScrollBar()->isVisible());
  AddChannels(10);
  QTRY_VERIFY(list_->verticalScrollBar()->isVisible());
  EXPECT_EQ(list_->ColWidth(1), Viewport()->width() - 178 - 2);
  list_->verticalScrollBar()->setValue(4);
  EXPECT_EQ(list_->TopRow(), 5);
  EXPECT_EQ(list_->Row(), 1);
}

// The events the system sends for a double click: press, release, press, double click,
// release, the second press within the double-click interval.
void DoubleClick(QWidget* target, QPoint first, QPoint second) {
  // Kept between calls and advanced by 100 seconds each time, so that a call's first press is not
  // paired with the click of the call before.
  static quint64 time = 1'000'000;
  time += 100'000;
  // buttons() gives the state after the event: a release no longer holds the left button, a press
  // already does.
  const auto send = [&](QEvent::Type type, QPoint at, quint64 offset) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    event.setTimestamp(time + offset);
    QApplication::sendEvent(target, &event);
  };
  send(QEvent::MouseButtonPress, first, 0);
  send(QEvent::MouseButtonRelease, first, 10);
  send(QEvent::MouseButtonPress, second, 20);
  send(QEvent::MouseButtonDblClick, second, 20);
  send(QEvent::MouseButtonRelease, second, 30);
}

TEST_F(ValueListEditorTest, DoubleClickFiresOnceAndKeepsTheFirstPressesRow) {
  AddChannels(5);
  int fired = 0;
  int rowSeen = 0;
  list_->OnDblClick = [&](TObject* sender) {
    EXPECT_EQ(sender, list_);
    ++fired;
    rowSeen = list_->Row();
  };
  DoubleClick(Viewport(), RowPoint(3), RowPoint(3));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(rowSeen, 3);

  // The first press hits the title row, the second the row below it.
  DoubleClick(Viewport(), QPoint(40, kRowPitch - 2), QPoint(40, kRowPitch + 1));
  EXPECT_EQ(fired, 2);
  // The presses were at y = 17, in the title, and y = 20, in row 1. The second press of a double
  // click does not move the cursor, so the handler still sees row 3.
  EXPECT_EQ(rowSeen, 3);
  EXPECT_EQ(list_->Row(), 3);
}

}  // namespace
