#pragma once

// What a media player shows the desktop's media controls (the media keys, the panel's player
// widget, playerctl) and what it does for them. The program implements it; the session bus's
// service calls it on the GUI thread.

#include <QString>

struct MediaPlayerState {
  enum class Playback { Playing, Paused, Stopped };

  Playback playback = Playback::Stopped;
  // What tells the current track from others (a channel's address, say); empty when there is
  // none. The track's name, and its picture's and its subtitle's where known.
  QString track;
  QString title;
  QString artUrl;
  QString subtitle;
  // 0 (silence) to 1 (full).
  double volume = 1;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool canPlay = false;
  bool canPause = false;
  // Whether the picture fills the screen, and whether it can be made to, or made not to.
  bool fullScreen = false;
  bool canSetFullScreen = false;

  bool operator==(const MediaPlayerState&) const = default;
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  virtual MediaPlayerState State() const = 0;
  // Brings the player's window up.
  virtual void Raise() = 0;
  // Ends the player as the user's close does.
  virtual void Quit() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  // `volume` from 0 to 1.
  virtual void SetVolume(double volume) = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;

 protected:
  MediaPlayer() = default;
  MediaPlayer(const MediaPlayer&) = default;
  MediaPlayer& operator=(const MediaPlayer&) = default;
};
