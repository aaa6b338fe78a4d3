#pragma once

#include <string_view>

#include "channels/list/ChannelList.h"

// Fills a fresh list from a pattern, one letter per entry: 'n' a named channel ("c<index>"
// with the address "u<index>"), 'b' a blank entry; an empty pattern leaves no entry. The
// cursor is put on `row` before the blanks are made, so that placing it deletes nothing.
inline void FillList(ChannelList& list, std::string_view pattern, int row = 1) {
  if (pattern.empty()) {
    list.DeleteRow(1);
    return;
  }
  for (int i = 0; i < static_cast<int>(pattern.size()); ++i) {
    list.SetCells(0, i + 1, QStringLiteral("c%1").arg(i));
    list.SetCells(1, i + 1, QStringLiteral("u%1").arg(i));
  }
  list.MoveCursor(row);
  for (int i = 0; i < static_cast<int>(pattern.size()); ++i) {
    if (pattern[static_cast<size_t>(i)] != 'b') continue;
    list.SetCells(0, i + 1, QString());
    list.SetCells(1, i + 1, QString());
  }
}
