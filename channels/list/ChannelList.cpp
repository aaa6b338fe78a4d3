/*
 * Edits the entries, titles and cursor under one numbering, where a data row is one above its
 * entry's index. Changed() runs the handler at once, so a deletion first puts the cursor back in
 * range. MoveCursor() relies on DeleteRow() to drop blank rows, and a flag keeps the handler from
 * starting another deletion meanwhile.
 */
#include "channels/list/ChannelList.h"

#include <algorithm>

#include "platform/Exception.h"

namespace {

// Marks a delete in progress for as long as it runs, also when a change handler throws.
class DeleteInProgress {
 public:
  explicit DeleteInProgress(bool& flag) : flag_(flag) { flag_ = true; }
  ~DeleteInProgress() { flag_ = false; }
  DeleteInProgress(const DeleteInProgress&) = delete;
  DeleteInProgress& operator=(const DeleteInProgress&) = delete;

 private:
  bool& flag_;
};

}  // namespace

ChannelList::ChannelList() : entries_(1) {}

int ChannelList::RowCount() const { return std::max(Count(), 1) + 1; }

QString ChannelList::Cells(int column, int row) const {
  if (column < 0 || column > 1) return {};
  if (row == 0) return titles_[static_cast<size_t>(column)];
  if (row < 1 || row > Count()) return {};
  const ChannelEntry& entry = Entry(row - 1);
  return column == 0 ? entry.name : entry.address;
}

void ChannelList::SetCells(int column, int row, const QString& text) {
  if (column < 0 || column > 1 || row < 0) return;
  if (row == 0) {
    titles_[static_cast<size_t>(column)] = text;
  } else {
    if (row > Count()) entries_.emplace_back();
    // However far past the end the row is, one entry is added: with 2 entries, row 9 appends a
    // third, and min(9, 3) - 1 = 2 is its index.
    ChannelEntry& entry = entries_[static_cast<size_t>(std::min(row, Count()) - 1)];
    (column == 0 ? entry.name : entry.address) = text;
  }
  Changed();
}

void ChannelList::SetTitleCaptions(const QString& nameTitle, const QString& addressTitle) {
  titles_ = {nameTitle, addressTitle};
  Changed();
}

int ChannelList::InsertRow(const QString& name, const QString& address, bool append) {
  const int row = row_;
  if (CurrentRowIsBlank()) {
    SetCells(0, row, name);
    SetCells(1, row, address);
    return row;
  }
  if (append) {
    entries_.push_back({name, address});
    Changed();
    return Count();
  }
  entries_.insert(entries_.begin() + (row - 1), {name, address});
  Changed();
  return row;
}

void ChannelList::DeleteRow(int row) {
  if (deleting_) return;
  if (Count() < 1 || row < 1 || row > Count()) {
    throw EGridException(QStringLiteral("Grid index out of range"));
  }
  // Held until Changed() returns, so a handler that calls DeleteRow() deletes nothing more.
  const DeleteInProgress guard(deleting_);
  entries_.erase(entries_.begin() + (row - 1));
  ClampCursor();
  Changed();
}

bool ChannelList::CurrentRowIsBlank() const {
  return row_ - 1 < Count() && Entry(row_ - 1).IsBlank();
}

void ChannelList::MoveCursor(int target) {
  target = std::clamp(target, 1, LastRow());
  // Deleting blank row 3 with target 5 lowers the target to 4, which is the same entry. The row
  // that moves up may be blank too, hence the loop. Without the deleting_ test it would spin
  // forever inside a handler, where DeleteRow() returns at once.
  while (target != row_ && !deleting_ && CurrentRowIsBlank()) {
    const int blank = row_;
    DeleteRow(blank);
    if (target > blank) --target;
  }
  if (target == row_) return;
  row_ = target;
  Changed();
}

void ChannelList::Changed() {
  if (onChanged_) onChanged_();
}

void ChannelList::ClampCursor() { row_ = std::min(row_, LastRow()); }
