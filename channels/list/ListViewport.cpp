/*
 * Each scroll ends in ScrollTo(), which clamps the top row against the row count the caller
 * passes, as no count is kept here.
 */
#include "channels/list/ListViewport.h"

#include <algorithm>

void ListViewport::SetFullyVisibleRows(int rows, int rowCount) {
  fullyVisibleRows_ = std::max(rows, 0);
  ScrollTo(topRow_, rowCount);
}

int ListViewport::LastFullyVisibleRow(int rowCount) const {
  return std::min(topRow_ + VisibleRowsAtLeastOne() - 1, rowCount - 1);
}

int ListViewport::PageRows(int rowCount) const {
  return std::max(LastFullyVisibleRow(rowCount) - topRow_, 1);
}

int ListViewport::MaxTopRow(int rowCount) const {
  // The count includes the title row: 20 entries give 21, and with 8 whole rows the top stops at
  // 13, showing 13 to 20.
  return std::max(rowCount - VisibleRowsAtLeastOne(), 1);
}

void ListViewport::ScrollTo(int topRow, int rowCount) {
  topRow_ = std::clamp(topRow, 1, MaxTopRow(rowCount));
}

void ListViewport::Follow(int row, int rowCount) {
  if (row < topRow_) {
    ScrollTo(row, rowCount);
  } else if (row > topRow_ + VisibleRowsAtLeastOne() - 1) {
    ScrollTo(row - VisibleRowsAtLeastOne() + 1, rowCount);
  } else {
    ScrollTo(topRow_, rowCount);
  }
}
