#pragma once

// Which row of the list plays: the current channel, on the row it was chosen on.

// The current channel was chosen on list row `row`.
void ChannelChosenOnRow(int row);

// The row of the current channel: the row it was chosen on while that row still holds it (name
// and address), else the first row that does; 0 when none does or no channel was chosen.
int PlayingRow();
