#pragma once

// The keys of a TV remote while the picture fills the screen: channels up and down, a channel's
// number, back to the last channel, the volume, the sound on and off, the sound track, and the
// channel's banner again. What each does is told on the banner. A change of channel shows the
// banner of the channel it goes to at once, and keeps it and the last picture on the screen
// until the new picture comes; keys pressed meanwhile still count.

#include <QObject>
#include <QString>
#include <QTimer>

#include "app/ChannelBanner.h"
#include "app/ChannelSwitch.h"
#include "app/GuideRemote.h"
#include "app/LastPicture.h"
#include "app/ProgrammeLines.h"
#include "app/TimeShiftKeys.h"

class QKeyEvent;
class TForm1;

class TvRemote : public QObject {
  Q_OBJECT

 public:
  explicit TvRemote(TForm1& form);

  // Takes the window's keys and wheel from now on, or no longer.
  void Start();
  void Stop();

  // What the banner shows, or showed last.
  QString BannerText() const { return banner_.Text(); }
  const GuideOverlay& GuideShown() const { return guide_.Overlay(); }

  // The next (1) or previous (-1) channel, as Down and Up do.
  void StepChannel(int direction);
  // Whether channels are being opened for the keys.
  bool Switching() const { return channels_.Switching(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Key(const QKeyEvent& key);
  void Digit(int digit);
  void TakeNumber();
  void ChangeVolume(int steps);
  void SwitchSound();
  void NextSoundTrack();
  void ShowChannel(ProgrammeDetail detail = ProgrammeDetail::NowAndNext);
  void SwitchOpening();
  void SwitchOpened(bool running);
  // Every change of channel, then its banner.
  template <typename Change>
  void ChangeChannel(Change change);

  TForm1& form_;
  ChannelSwitch channels_;
  ChannelBanner banner_;
  GuideRemote guide_;
  TimeShiftKeys timeShift_;
  LastPicture lastPicture_;
  QString number_;
  QTimer numberTyped_;
  int wheelRemainder_ = 0;
};
