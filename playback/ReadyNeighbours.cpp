#include "playback/ReadyNeighbours.h"

#include "app/ChannelSwitch.h"
#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "playback/ProviderLimits.h"

using namespace std::chrono_literals;

std::chrono::milliseconds NeighboursReadyAfter = 2s;

namespace {

// The row that plays the current channel: the one it was chosen on, unless the list has
// changed since; 0 when no row holds it.
int PlayingRow(const TValueListEditor& list, int chosenRow) {
  if (chosenRow < list.RowCount() && list.Cells(1, chosenRow) == CurrentChannelUrl)
    return chosenRow;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (list.Cells(1, row) == CurrentChannelUrl) return row;
  }
  return 0;
}

}  // namespace

ReadyNeighbours::ReadyNeighbours(int playingRow) : playingRow_(playingRow) {
  steady_.setSingleShot(true);
  connect(&steady_, &QTimer::timeout, this, &ReadyNeighbours::KeepNeighboursReady);
}

void ReadyNeighbours::PictureMoving(bool moving) {
  if (!moving) {
    steady_.stop();
  } else if (!steady_.isActive()) {
    steady_.start(NeighboursReadyAfter);
  }
}

void ReadyNeighbours::Broken() {
  steady_.stop();
  KeepReady({});
}

void ReadyNeighbours::KeepNeighboursReady() {
  if (!Form1) return;
  const TValueListEditor& list = *Form1->ValueListEditor1;
  const int row = PlayingRow(list, playingRow_);
  if (row == 0) return;
  // The channels a switch up or down the list goes to, on a TV remote's keys too.
  QStringList neighbours;
  for (const int direction : {-1, 1}) {
    const int next = ChannelRowAfter(list, row, direction);
    if (next != row) neighbours.append(list.Cells(1, next));
  }
  neighbours.removeDuplicates();
  KeepReady(neighbours);
}

void ReadyNeighbours::KeepReady(const QStringList& addresses) { KeepAllowedReady(addresses); }
