#pragma once

// The channels in the order the user sees them, the cursor over them, and the rules the list
// keeps whenever either changes. Row 0 is the title row; row r >= 1 shows entry r - 1, and an
// empty list still shows one placeholder row.

#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "channels/list/ChannelEntry.h"

class ChannelList {
 public:
  // A fresh list holds one blank entry, with the cursor on it.
  ChannelList();

  int Count() const { return static_cast<int>(entries_.size()); }
  const ChannelEntry& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }

  int RowCount() const;
  int LastRow() const { return RowCount() - 1; }
  int Row() const { return row_; }

  // Row 0 gives the column's title; rows without an entry give "".
  QString Cells(int column, int row) const;
  // Row 0 sets the column's title; a row past the last entry adds an entry at the end.
  void SetCells(int column, int row, const QString& text);
  void SetTitleCaptions(const QString& nameTitle, const QString& addressTitle);

  // Fills the current row when it is blank, otherwise adds the channel at the end (append)
  // or before the current row's entry. Returns the channel's row; the cursor stays.
  int InsertRow(const QString& name, const QString& address, bool append);
  // Room for `channels` more entries, so that a long run of inserts does not move the list
  // again and again.
  void Reserve(int channels) { entries_.reserve(entries_.size() + static_cast<size_t>(channels)); }
  // Throws EGridException("Grid index out of range") for a row without an entry. A call
  // made while a delete is in progress does nothing.
  void DeleteRow(int row);

  // Whether the current row shows an entry whose name and address are both empty.
  bool CurrentRowIsBlank() const;
  // Moves the cursor to `target` (kept within the rows). A blank current row is deleted
  // before the cursor leaves it, and the target follows the entry it was aimed at.
  void MoveCursor(int target);

  // Called after every change of the entries, the titles or the cursor.
  void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  void Changed();
  void ClampCursor();

  std::vector<ChannelEntry> entries_;
  std::array<QString, 2> titles_;
  int row_ = 1;
  bool deleting_ = false;
  std::function<void()> onChanged_;
};
