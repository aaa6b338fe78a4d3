#pragma once

// The desktop's media controls (its media keys, the panel's player widget, playerctl) on the
// window, through the session bus: the next and the previous channel as the channel keys of full
// screen choose them, play and stop, the volume as the + and - keys set it, the close, and the
// window brought up; and what the controls show of the channel that plays. A call acts only
// while the window takes the user's input, as a key does; bringing the window up always does.

#include <QObject>
#include <QTimer>

#include "app/ChannelSwitch.h"
#include "platform/desktop/MediaPlayer.h"
#include "platform/desktop/MediaPlayerService.h"

class TForm1;

class MediaControls : public QObject, private MediaPlayer {
  Q_OBJECT

 public:
  // For `form`, which outlives this.
  explicit MediaControls(TForm1& form);

  // The name held on the bus; empty while none is.
  QString BusName() const { return service_.BusName(); }

 protected:
  // Each input of the user's, each change of the window's title and each event of the playing
  // graph may change what the controls show: the bus is told once the event has been handled.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MediaPlayerState State() const override;
  void Raise() override;
  void Quit() override;
  void Next() override;
  void Previous() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void SetVolume(double volume) override;
  void SetFullScreen(bool fullScreen) override;

  // The next (1) or previous (-1) channel.
  void Step(int direction);
  bool TakesInput() const;
  bool TakesInputWhileSwitching() const;
  // The row Play starts when no channel was chosen: the current one, or the next channel.
  int RowToStart() const;

  TForm1& form_;
  ChannelSwitch channels_;
  QTimer changeSeen_;
  // Last: the bus's calls stop coming before the rest goes.
  MediaPlayerService service_;
};
