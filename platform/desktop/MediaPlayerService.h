#pragma once

// A media player on the session bus as MPRIS 2.2 defines it, for the desktop's
// media keys, its panel's player widget and playerctl: the object /org/mpris/MediaPlayer2 with
// the player's interfaces, under the bus name org.mpris.MediaPlayer2.<name>, or, while another
// process holds that, org.mpris.MediaPlayer2.<name>.instance<process id>. Nothing waits for the
// bus: the service comes once the bus is connected, the name when the bus grants it; with no
// bus there is none. Made, told and destroyed on the GUI thread, where the bus's calls come.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "platform/desktop/MediaPlayer.h"

class QDBusConnection;
class QDBusPendingCallWatcher;

class MediaPlayerService : public QObject {
  Q_OBJECT

 public:
  // Serves `player`, which outlives this, named `name` on the bus and in the desktop's entry
  // and shown to the user as `identity`.
  MediaPlayerService(MediaPlayer& player, const QString& name, const QString& identity);
  // Leaves the bus, without waiting for it.
  ~MediaPlayerService() override;
  MediaPlayerService(const MediaPlayerService&) = delete;
  MediaPlayerService& operator=(const MediaPlayerService&) = delete;

  // Tells the bus what has changed of the player's state since it was last told, if anything.
  void StateChanged();

  // The bus name held; empty while none is.
  QString BusName() const { return busName_; }

 private:
  void Serve(QDBusConnection& bus);
  void RequestName(const QString& busName);
  void NameRequested(QDBusPendingCallWatcher* call, const QString& busName);
  // The properties that change as the player's state does, by their interfaces.
  QMap<QString, QVariantMap> ChangingProperties() const;

  MediaPlayer& player_;
  QString name_;
  QString trackFolder_;
  std::unique_ptr<QDBusConnection> bus_;
  // The names asked for, held or on their way, and the one held.
  QStringList requested_;
  QString busName_;
  // The properties as the bus was last told them.
  QMap<QString, QVariantMap> told_;
};
