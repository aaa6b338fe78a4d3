/*
 * Turns keys, wheel notches and pointer steps into cursor moves that meet in MoveTo(). There the
 * list may delete a blank row first, so the view follows the row the cursor really reached, not
 * the one asked for. Insertion and deletion go to the list directly, and Ctrl+Shift with Up or
 * Down scrolls the view alone.
 */
#include "channels/list/ListNavigator.h"

#include "channels/list/ChannelList.h"
#include "channels/list/ListViewport.h"

bool ListNavigator::Key(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
  // Qt flags keypad keys with this modifier; left in, it would fail the NoModifier test for Down
  // below.
  modifiers &= ~Qt::KeypadModifier;
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  if (key == Qt::Key_Insert) {
    Insert();
  } else if (key == Qt::Key_Delete && ctrl) {
    DeleteCurrent();
  } else if (key == Qt::Key_Escape) {
    Escape();
  } else if (key == Qt::Key_Down && modifiers == Qt::NoModifier) {
    Down(true);
  } else {
    Movement(key, ctrl, shift);
  }
  return true;
}

void ListNavigator::Movement(int key, bool ctrl, bool shift) {
  if (ctrl && shift && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    view_.ScrollBy(key == Qt::Key_Up ? -1 : 1, RowCount());
    return;
  }
  switch (key) {
    case Qt::Key_Up:
      ctrl ? MoveTo(1) : MoveBy(-1);
      break;
    case Qt::Key_Left:
      if (!ctrl) MoveBy(-1);
      break;
    case Qt::Key_Down:
      ctrl ? MoveTo(list_.LastRow()) : Down(false);
      break;
    case Qt::Key_Right:
      if (!ctrl) MoveBy(1);
      break;
    case Qt::Key_Home:
      MoveTo(1);
      break;
    case Qt::Key_End:
      MoveTo(list_.LastRow());
      break;
    case Qt::Key_PageUp:
      ctrl ? MoveTo(view_.TopRow()) : Page(-1);
      break;
    case Qt::Key_PageDown:
      ctrl ? MoveTo(view_.LastFullyVisibleRow(RowCount())) : Page(1);
      break;
    default:
      break;
  }
}

void ListNavigator::Page(int direction) {
  // Taken before scrolling, because PageRows() depends on the top row. With 10 whole rows and
  // enough entries, top 1 gives 9: the top becomes 10 and a cursor on 3 goes to 12, keeping its
  // place in the view.
  const int rows = direction * view_.PageRows(RowCount());
  view_.ScrollBy(rows, RowCount());
  MoveBy(rows);
}

void ListNavigator::Down(bool mayAdd) {
  // An empty name on the last row, as on the placeholder of an empty list, stops Down from adding
  // another.
  if (mayAdd && Row() == list_.LastRow() && !list_.Cells(0, Row()).isEmpty()) {
    MoveTo(list_.InsertRow(QString(), QString(), true));
  } else {
    MoveBy(1);
  }
}

void ListNavigator::Insert() {
  if (!list_.Cells(0, Row()).isEmpty()) list_.InsertRow(QString(), QString(), false);
}

void ListNavigator::DeleteCurrent() {
  // DeleteRow() throws for the placeholder row of an empty list, so the count is tested first.
  if (list_.Count() >= 1) list_.DeleteRow(Row());
  view_.Follow(Row(), RowCount());
}

void ListNavigator::Escape() {
  if (list_.CurrentRowIsBlank()) DeleteCurrent();
}

void ListNavigator::Wheel(int notchesDown) { MoveBy(notchesDown); }

void ListNavigator::Press(int row) {
  // MoveTo() would clamp a press on the title row to row 1, so such rows are dropped here.
  if (row >= 1 && row <= list_.LastRow()) MoveTo(row);
}

void ListNavigator::DragStep(int direction) { MoveBy(direction > 0 ? 1 : -1); }

void ListNavigator::MoveTo(int row) {
  list_.MoveCursor(row);
  view_.Follow(Row(), RowCount());
}

int ListNavigator::Row() const { return list_.Row(); }

int ListNavigator::RowCount() const { return list_.RowCount(); }
