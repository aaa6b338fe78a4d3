/*
 * Keeps the chosen row only as a hint: each lookup searches the list as it then stands.
 */
#include "playback/PlayingRow.h"

#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "channels/list/ChannelRows.h"

namespace {

int chosenRow = 0;

}  // namespace

void ChannelChosenOnRow(int row) { chosenRow = row; }

int PlayingRow() {
  if (!Form1) return 0;
  return RowOfChannel(*Form1->ValueListEditor1, CurrentChannelName, CurrentChannelUrl, chosenRow);
}
