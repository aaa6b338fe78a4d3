/*
 * Finds the playing channel's row by matching the current name and address against the list, and
 * moves on from it by a step, or goes straight to a given row or back to the previous channel.
 * Each change goes through Choose, which notes the channel being left before it moves the list's
 * cursor and runs the double click handler.
 */
#include "app/ChannelSwitch.h"

#include "app/CurrentChannel.h"
#include "app/TForm1.h"

namespace {

bool RowHolds(const TValueListEditor& list, int row, const QString& name, const QString& url) {
  return list.Cells(1, row) == url && list.Cells(0, row) == name;
}

// The first row that holds the channel; 0 when none does.
int RowOf(const TValueListEditor& list, const QString& name, const QString& url) {
  // Without this, an empty address could match a row that has none.
  if (url.isEmpty()) return 0;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (RowHolds(list, row, name, url)) return row;
  }
  return 0;
}

bool RowHoldsChannel(const TValueListEditor& list, int row) {
  return row >= 1 && row < list.RowCount() && !list.Cells(1, row).isEmpty();
}

}  // namespace

int ChannelRowAfter(const TValueListEditor& list, int row, int direction) {
  const int rows = list.RowCount() - 1;
  for (int step = 1; step <= rows; ++step) {
    // Adding rows keeps the remainder from going negative: with 5 rows, -1 from row 1 gives (-1 +
    // 5) % 5 + 1 = 5.
    const int next = ((row - 1 + direction * step) % rows + rows) % rows + 1;
    if (RowHoldsChannel(list, next)) return next;
  }
  return 0;
}

int ChannelSwitch::PlayingRow() const {
  const TValueListEditor& list = *form_.ValueListEditor1;
  // When rows 3 and 7 hold the same channel and the cursor is on 7, the answer is 7, so a step
  // goes on from there.
  if (!CurrentChannelUrl.isEmpty() &&
      RowHolds(list, list.Row(), CurrentChannelName, CurrentChannelUrl))
    return list.Row();
  return RowOf(list, CurrentChannelName, CurrentChannelUrl);
}

bool ChannelSwitch::HoldsChannel(int row) const {
  return RowHoldsChannel(*form_.ValueListEditor1, row);
}

void ChannelSwitch::Step(int direction) {
  const int playing = PlayingRow();
  const int start = playing != 0 ? playing : form_.ValueListEditor1->Row();
  const int next = ChannelRowAfter(*form_.ValueListEditor1, start, direction);
  if (next != playing) Choose(next);
}

void ChannelSwitch::Choose(int row) {
  if (!CurrentChannelUrl.isEmpty()) {
    previousName_ = CurrentChannelName;
    previousUrl_ = CurrentChannelUrl;
  }
  TValueListEditor& list = *form_.ValueListEditor1;
  list.SetRow(row);
  form_.ValueListEditor1DblClick(&list);
}

void ChannelSwitch::Back() {
  const int row = RowOf(*form_.ValueListEditor1, previousName_, previousUrl_);
  if (row != 0) Choose(row);
}
