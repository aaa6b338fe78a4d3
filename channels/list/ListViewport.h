#pragma once

// Which rows the view shows: its first visible data row and how many rows fit wholly.
class ListViewport {
 public:
  int TopRow() const { return topRow_; }
  int FullyVisibleRows() const { return fullyVisibleRows_; }
  void SetFullyVisibleRows(int rows, int rowCount);

  // The last row shown whole (never past the list's last row).
  int LastFullyVisibleRow(int rowCount) const;
  // How far Page Up and Page Down move: at least one row.
  int PageRows(int rowCount) const;
  // The highest first row that still fills the view as far as rows allow.
  int MaxTopRow(int rowCount) const;

  void ScrollTo(int topRow, int rowCount);
  void ScrollBy(int rows, int rowCount) { ScrollTo(topRow_ + rows, rowCount); }
  // Scrolls as little as needed to show `row` whole.
  void Follow(int row, int rowCount);

 private:
  int VisibleRowsAtLeastOne() const { return fullyVisibleRows_ > 0 ? fullyVisibleRows_ : 1; }

  int topRow_ = 1;
  int fullyVisibleRows_ = 1;
};
