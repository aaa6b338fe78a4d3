#pragma once

// The channel keys of a TV remote, on the channel list: every change of channel is what a double
// click on that row does, after the list's cursor has moved there by the list's own rules.
// Keys come faster than channels open: each one moves the target on from the latest one, a
// switch to a channel no longer wanted is given up at once, and only the last target is opened.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TForm1;

class ChannelSwitch : public QObject {
  Q_OBJECT

 public:
  explicit ChannelSwitch(TForm1& form);

  // The row of the channel that plays (PlayingRow); 0 when none does.
  int PlayingRow() const;
  // The row the keys have asked for last: while a switch lasts, where it goes; else the playing
  // row.
  int TargetRow() const;
  // Whether the row holds a channel, an entry with an address.
  bool HoldsChannel(int row) const;
  // Whether channels are being opened for the keys.
  bool Switching() const { return switching_ || start_.isActive(); }

  // The channel at ChannelRowAfter the target (or, when nothing plays, the current row): what
  // Down (1) and Up (-1) do in full screen.
  void Step(int direction);
  // The channel in `row`, which holds one.
  void Choose(int row);
  // The channel the target moved from last; nothing when it is no longer in the list.
  void Back();

  // Told before each channel is opened, after the last one: whether a channel's graph now
  // runs (its picture is on its way).
  std::function<void()> opening;
  std::function<void(bool running)> opened;

 private:
  void Aim(int row, int direction);
  void OpenTarget();

  TForm1& form_;
  // The channel asked for last, with the step that led to it (0 for any other key).
  int target_ = 0;
  int direction_ = 0;
  bool targetOpened_ = true;
  bool switching_ = false;
  QTimer start_;
  QString previousName_;
  QString previousUrl_;
};
