#pragma once

// What the user's keys, wheel and pointer do to the list's cursor and to the view over it.
// Every cursor move goes through the list's rule for leaving a blank row, and the view
// follows the cursor.

#include <qnamespace.h>

class ChannelList;
class ListViewport;

class ListNavigator {
 public:
  ListNavigator(ChannelList& list, ListViewport& view) : list_(list), view_(view) {}

  // Returns whether the list takes the key; the keys it does not take (Tab) move the focus.
  bool Key(int key, Qt::KeyboardModifiers modifiers);
  // One row per notch, down for a positive count; never adds a row.
  void Wheel(int notchesDown);
  // A left press on `row`; rows outside the data rows leave the cursor where it is.
  void Press(int row);
  // One step of dragging past the view's edge: the cursor moves one row and the view with it.
  void DragStep(int direction);
  // Moves the cursor (subject to the blank-row rule) and brings it into view.
  void MoveTo(int row);

 private:
  void MoveBy(int rows) { MoveTo(Row() + rows); }
  void Movement(int key, bool ctrl, bool shift);
  void Page(int direction);
  void Down(bool mayAdd);
  void Insert();
  void DeleteCurrent();
  void Escape();
  int Row() const;
  int RowCount() const;

  ChannelList& list_;
  ListViewport& view_;
};
