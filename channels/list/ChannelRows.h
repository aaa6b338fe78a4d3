#pragma once

// The list's rows as channels: which rows hold one, which row a step up or down the list goes
// to, and which row holds a given channel.

#include <QString>

class TValueListEditor;

// Whether the row holds a channel, an entry with an address.
bool RowHoldsChannel(const TValueListEditor& list, int row);

// The row of the next (1) or previous (-1) channel after `row`, round from the last row to the
// first and back, passing over rows without an address: `row` itself when no other row holds
// a channel; 0 when none does.
int ChannelRowAfter(const TValueListEditor& list, int row, int direction);

// The row that holds the channel `name` = `url`: `likelyRow` when it does, else the first row
// that does; 0 when none does or `url` is empty.
int RowOfChannel(const TValueListEditor& list, const QString& name, const QString& url,
                 int likelyRow);
