#include "app/ChannelSwitch.h"

#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "channels/list/ChannelRows.h"
#include "playback/PlaybackGraph.h"
#include "playback/PlayingRow.h"

ChannelSwitch::ChannelSwitch(TForm1& form) : form_(form) {
  // Keys already waiting are taken before the first channel opens.
  start_.setSingleShot(true);
  start_.setInterval(0);
  connect(&start_, &QTimer::timeout, this, &ChannelSwitch::OpenTarget);
}

int ChannelSwitch::PlayingRow() const { return ::PlayingRow(); }

int ChannelSwitch::TargetRow() const { return Switching() ? target_ : PlayingRow(); }

bool ChannelSwitch::HoldsChannel(int row) const {
  return RowHoldsChannel(*form_.ValueListEditor1, row);
}

void ChannelSwitch::Step(int direction) {
  const int from = TargetRow();
  const int start = from != 0 ? from : form_.ValueListEditor1->Row();
  const int next = ChannelRowAfter(*form_.ValueListEditor1, start, direction);
  if (next != 0 && next != from) Aim(next, direction);
}

void ChannelSwitch::Choose(int row) { Aim(row, 0); }

void ChannelSwitch::Back() {
  const TValueListEditor& list = *form_.ValueListEditor1;
  const int row = RowOfChannel(list, previousName_, previousUrl_, 0);
  if (row != 0) Aim(row, 0);
}

void ChannelSwitch::Aim(int row, int direction) {
  const TValueListEditor& list = *form_.ValueListEditor1;
  if (const int from = TargetRow(); from != 0) {
    previousName_ = list.Cells(0, from);
    previousUrl_ = list.Cells(1, from);
  } else if (!CurrentChannelUrl.isEmpty()) {
    previousName_ = CurrentChannelName;
    previousUrl_ = CurrentChannelUrl;
  }
  target_ = row;
  direction_ = direction;
  targetOpened_ = false;
  if (switching_) {
    // The channel on its way is no longer wanted.
    if (GraphBuilder) GraphBuilder->Abort();
  } else {
    start_.start();
  }
}

// Runs outside any wait for a channel: a key during one only moves the target and gives that
// channel up, and the loop opens the target next.
void ChannelSwitch::OpenTarget() {
  switching_ = true;
  while (!targetOpened_) {
    targetOpened_ = true;
    const int direction = direction_;
    const QString left = CurrentChannelUrl;
    if (opening) opening();
    TValueListEditor& list = *form_.ValueListEditor1;
    list.SetRow(target_);
    form_.ValueListEditor1DblClick(&list);
    if (targetOpened_ && ChannelCare) ChannelCare->Arrived(direction, left);
  }
  switching_ = false;
  if (opened) opened(static_cast<bool>(MediaControl));
}
