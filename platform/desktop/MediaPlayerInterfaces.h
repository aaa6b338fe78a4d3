#pragma once

// The two interfaces of the MPRIS 2.2 media-player object: the player's own (org.mpris.
// MediaPlayer2) and its controls (org.mpris.MediaPlayer2.Player). Qt's bus library calls them
// on the thread of the object they serve, the GUI thread; each call that may change the
// player's state is followed by `called`, so that the bus is told of what changed.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "platform/desktop/MediaPlayer.h"

class MediaPlayerRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
  Q_PROPERTY(bool Fullscreen READ Fullscreen WRITE SetFullscreen)
  Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)

 public:
  // Named `identity` to the user, found by the desktop entry `desktopEntry`.
  MediaPlayerRoot(QObject* object, MediaPlayer& player, QString identity, QString desktopEntry,
                  std::function<void()> called);

  // The properties that change as the player's state does, by their names on the bus.
  static QVariantMap ChangingProperties(const MediaPlayerState& state);

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return identity_; }
  QString DesktopEntry() const { return desktopEntry_; }
  // Nothing is opened from the bus.
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }
  bool Fullscreen() const { return player_.State().fullScreen; }
  // Asked for when it cannot be had, it changes nothing.
  void SetFullscreen(bool fullScreen);
  bool CanSetFullscreen() const { return player_.State().canSetFullScreen; }

 public Q_SLOTS:
  void Raise();
  void Quit();

 private:
  MediaPlayer& player_;
  QString identity_;
  QString desktopEntry_;
  std::function<void()> called_;
};

class MediaPlayerControls : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  // Tracks are named on the bus by object paths under `trackFolder` ("/efir/track", say).
  MediaPlayerControls(QObject* object, MediaPlayer& player, QString trackFolder,
                      std::function<void()> called);

  // The properties that change as the player's state does, by their names on the bus.
  static QVariantMap ChangingProperties(const MediaPlayerState& state, const QString& trackFolder);

  QString PlaybackStatus() const;
  // Live streams play at their own pace only.
  double Rate() const { return 1; }
  // A rate of 0 asks for a pause; no other rate can be had.
  void SetRate(double rate);
  QVariantMap Metadata() const;
  double Volume() const { return player_.State().volume; }
  void SetVolume(double volume);
  // Live streams have no place to tell or go to.
  qlonglong Position() const { return 0; }
  bool CanGoNext() const { return player_.State().canGoNext; }
  bool CanGoPrevious() const { return player_.State().canGoPrevious; }
  bool CanPlay() const { return player_.State().canPlay; }
  bool CanPause() const { return player_.State().canPause; }
  bool CanSeek() const { return false; }
  bool CanControl() const { return true; }

 public Q_SLOTS:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong Offset);
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
  void OpenUri(const QString& Uri);

 Q_SIGNALS:
  // Part of the interface; never sent, as nothing can seek.
  void Seeked(qlonglong Position);

 private:
  // Does `action` to the player, then tells that it was called.
  void Call(const std::function<void(MediaPlayer& player)>& action);

  MediaPlayer& player_;
  QString trackFolder_;
  std::function<void()> called_;
};
