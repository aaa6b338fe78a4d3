#pragma once

// The channel keys of a TV remote, on the channel list: every change of channel is what a double
// click on that row does, after the list's cursor has moved there by the list's own rules.

#include <QString>

class TForm1;
class TValueListEditor;

// The row of the next (1) or previous (-1) channel after `row`, round from the last row to the
// first and back, passing over rows without an address: `row` itself when no other row holds
// a channel; 0 when none does.
int ChannelRowAfter(const TValueListEditor& list, int row, int direction);

class ChannelSwitch {
 public:
  explicit ChannelSwitch(TForm1& form) : form_(form) {}

  // The row of the channel that plays: the current row when it holds it, else the first one
  // that does; 0 when none does.
  int PlayingRow() const;
  // Whether the row holds a channel, an entry with an address.
  bool HoldsChannel(int row) const;

  // The channel at ChannelRowAfter the playing one (or, when none plays, the current row).
  void Step(int direction);
  // The channel in `row`, which holds one.
  void Choose(int row);
  // The channel that played before this one; nothing when it is no longer in the list.
  void Back();

 private:
  TForm1& form_;
  QString previousName_;
  QString previousUrl_;
};
