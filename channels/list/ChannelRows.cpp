/*
 * Finds channels among the list's rows by scanning them from 1, leaving out the title row.
 */
#include "channels/list/ChannelRows.h"

#include "channels/list/ValueListEditor.h"

namespace {

bool RowHolds(const TValueListEditor& list, int row, const QString& name, const QString& url) {
  return row >= 1 && row < list.RowCount() && list.Cells(1, row) == url &&
         list.Cells(0, row) == name;
}

}  // namespace

bool RowHoldsChannel(const TValueListEditor& list, int row) {
  return row >= 1 && row < list.RowCount() && !list.Cells(1, row).isEmpty();
}

int ChannelRowAfter(const TValueListEditor& list, int row, int direction) {
  const int rows = list.RowCount() - 1;
  for (int step = 1; step <= rows; ++step) {
    // Adding `rows` keeps the remainder from going negative: of 5 rows, one step up from row 1
    // gives -1, then 4, so row 5. The last step comes back to `row` itself.
    const int next = ((row - 1 + direction * step) % rows + rows) % rows + 1;
    if (RowHoldsChannel(list, next)) return next;
  }
  return 0;
}

int RowOfChannel(const TValueListEditor& list, const QString& name, const QString& url,
                 int likelyRow) {
  if (url.isEmpty()) return 0;
  // Tried first so that, among identical entries, the expected row wins.
  if (RowHolds(list, likelyRow, name, url)) return likelyRow;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (RowHolds(list, row, name, url)) return row;
  }
  return 0;
}
