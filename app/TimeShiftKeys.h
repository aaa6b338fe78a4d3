#pragma once

// The keys that pause the channel, go back in what has played and forward again, and record
// it, while the picture fills the screen: Space pauses and plays on, Left and Right step 10 s,
// with Ctrl a minute, End goes back to live, R starts and stops recording. While the channel
// is paused, behind live or recording, a mark in the corner says so.

#include <QObject>
#include <QTimer>
#include <functional>

#include "app/TimeShiftMark.h"
#include "platform/media/TimeShift.h"

class ChannelBanner;
class QKeyEvent;

class TimeShiftKeys : public QObject {
  Q_OBJECT

 public:
  // Tells what it does on `banner`; `channelName` names the playing channel.
  TimeShiftKeys(QWidget& window, ChannelBanner& banner, std::function<QString()> channelName);

  // Whether the key is one of these; it is then carried out.
  bool Key(const QKeyEvent& key);
  // The corner mark is kept from now on, or no longer (the channel goes back to live then).
  void Start();
  void Stop();

 private:
  void PauseOrPlay();
  void Step(LONG seconds);
  void ToLive();
  void SwitchRecording();
  void StartRecording(ITimeShift& timeShift);
  // The mark as the playing channel stands, and a recording's end that was not asked for.
  void Refresh();

  ChannelBanner& banner_;
  std::function<QString()> channelName_;
  TimeShiftMark mark_;
  QTimer refresh_;
  RecordingState recording_ = RecordingState::Off;
};
