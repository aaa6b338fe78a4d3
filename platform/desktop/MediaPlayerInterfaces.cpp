/*
 * Translates between the media controls on the session bus and a MediaPlayer. Outgoing, a state
 * snapshot becomes maps of property names and values, built by static functions that the service
 * can also call to find out what changed. Incoming, the playback and volume methods go through
 * Call, which acts on the player and then runs the called_ callback. Neither adaptor keeps
 * playback state of its own: getters ask the player afresh.
 */
#include "platform/desktop/MediaPlayerInterfaces.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Playback = MediaPlayerState::Playback;

// Stopped leaves the switch by break, so the return after it also covers a value outside the
// enumeration.
QString StatusName(Playback playback) {
  switch (playback) {
    case Playback::Playing:
      return QStringLiteral("Playing");
    case Playback::Paused:
      return QStringLiteral("Paused");
    case Playback::Stopped:
      break;
  }
  return QStringLiteral("Stopped");
}

// An object path element is letters, digits and "_" only: the track is named by a digest.
QDBusObjectPath TrackPath(const QString& trackFolder, const QString& track) {
  // SHA-1 gives 40 hex digits, of which the first 16 (64 bits) are kept. The same track text
  // yields the same path, so a client can tell a track change by comparing paths.
  const QByteArray digest =
      QCryptographicHash::hash(track.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QDBusObjectPath(trackFolder + QLatin1Char('/') + QString::fromLatin1(digest));
}

// The current track's metadata; none without a track.
QVariantMap MetadataOf(const MediaPlayerState& state, const QString& trackFolder) {
  if (state.track.isEmpty()) return {};
  // The path is wrapped with fromValue so that it keeps its D-Bus object path type instead of
  // travelling as a plain string.
  QVariantMap metadata{
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackPath(trackFolder, state.track))},
      {QStringLiteral("xesam:title"), state.title}};
  if (!state.artUrl.isEmpty()) metadata.insert(QStringLiteral("mpris:artUrl"), state.artUrl);
  // The player widgets of the desktops show the artists under the title.
  if (!state.subtitle.isEmpty())
    metadata.insert(QStringLiteral("xesam:artist"), QStringList{state.subtitle});
  return metadata;
}

}  // namespace

MediaPlayerRoot::MediaPlayerRoot(QObject* object, MediaPlayer& player, QString identity,
                                 QString desktopEntry, std::function<void()> called)
    : QDBusAbstractAdaptor(object),
      player_(player),
      identity_(std::move(identity)),
      desktopEntry_(std::move(desktopEntry)),
      called_(std::move(called)) {}

// The keys must match the names declared with Q_PROPERTY, as clients look the values up by them.
QVariantMap MediaPlayerRoot::ChangingProperties(const MediaPlayerState& state) {
  return {{QStringLiteral("Fullscreen"), state.fullScreen},
          {QStringLiteral("CanSetFullscreen"), state.canSetFullScreen}};
}

void MediaPlayerRoot::SetFullscreen(bool fullScreen) {
  if (!player_.State().canSetFullScreen) return;
  player_.SetFullScreen(fullScreen);
  called_();
}

void MediaPlayerRoot::Raise() { player_.Raise(); }

void MediaPlayerRoot::Quit() { player_.Quit(); }

MediaPlayerControls::MediaPlayerControls(QObject* object, MediaPlayer& player, QString trackFolder,
                                         std::function<void()> called)
    : QDBusAbstractAdaptor(object),
      player_(player),
      trackFolder_(std::move(trackFolder)),
      called_(std::move(called)) {}

// Properties with constant getters, such as Rate and CanSeek, are left out because they have no
// change to announce.
QVariantMap MediaPlayerControls::ChangingProperties(const MediaPlayerState& state,
                                                    const QString& trackFolder) {
  return {{QStringLiteral("PlaybackStatus"), StatusName(state.playback)},
          {QStringLiteral("Metadata"), MetadataOf(state, trackFolder)},
          {QStringLiteral("Volume"), state.volume},
          {QStringLiteral("CanGoNext"), state.canGoNext},
          {QStringLiteral("CanGoPrevious"), state.canGoPrevious},
          {QStringLiteral("CanPlay"), state.canPlay},
          {QStringLiteral("CanPause"), state.canPause}};
}

QString MediaPlayerControls::PlaybackStatus() const { return StatusName(player_.State().playback); }

void MediaPlayerControls::SetRate(double rate) {
  // Pause acts only while playing, so a rate of 0 leaves a paused or stopped player as it is.
  if (rate == 0) Pause();
}

QVariantMap MediaPlayerControls::Metadata() const {
  return MetadataOf(player_.State(), trackFolder_);
}

void MediaPlayerControls::SetVolume(double volume) {
  // NaN has to be turned away here, since std::clamp would hand it through; infinities go too.
  // Finite values are clamped: 1.7 becomes 1 and -0.2 becomes 0.
  if (!std::isfinite(volume)) return;
  // Above full there is nothing to have, below silence nothing to mean.
  Call([volume](MediaPlayer& player) { player.SetVolume(std::clamp(volume, 0.0, 1.0)); });
}

void MediaPlayerControls::Next() {
  Call([](MediaPlayer& player) { player.Next(); });
}

void MediaPlayerControls::Previous() {
  Call([](MediaPlayer& player) { player.Previous(); });
}

void MediaPlayerControls::Pause() {
  Call([](MediaPlayer& player) {
    if (player.State().playback == Playback::Playing) player.Pause();
  });
}

void MediaPlayerControls::PlayPause() {
  Call([](MediaPlayer& player) {
    // Paused and Stopped both lead to Play, so the key also starts a stopped player.
    if (player.State().playback == Playback::Playing) {
      player.Pause();
    } else {
      player.Play();
    }
  });
}

void MediaPlayerControls::Stop() {
  Call([](MediaPlayer& player) {
    if (player.State().playback != Playback::Stopped) player.Stop();
  });
}

void MediaPlayerControls::Play() {
  Call([](MediaPlayer& player) {
    if (player.State().playback != Playback::Playing) player.Play();
  });
}

void MediaPlayerControls::Seek(qlonglong /*Offset*/) {}

void MediaPlayerControls::SetPosition(const QDBusObjectPath& /*TrackId*/, qlonglong /*Position*/) {}

void MediaPlayerControls::OpenUri(const QString& /*Uri*/) {}

// The action comes first because the callback compares the player's state with what was last told;
// run earlier, it would miss the change.
void MediaPlayerControls::Call(const std::function<void(MediaPlayer& player)>& action) {
  action(player_);
  called_();
}
