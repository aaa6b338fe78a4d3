#pragma once

#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

// The screen-saver service's calls, recorded, and answered as the desktop's service does, or
// never answered at all. They come on the recorder's own thread; the tests read what it
// recorded on theirs.
class ScreenSaverRecorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit ScreenSaverRecorder(bool answers) : answers_(answers) {}

  QStringList Calls() const;
  int Held() const;

 public slots:
  uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& call);
  void UnInhibit(uint cookie, const QDBusMessage& call);

 private:
  // A call left without its reply.
  void Unanswered(const QDBusMessage& call) const;

  const bool answers_;
  mutable QMutex mutex_;
  QStringList calls_;
  QSet<uint> held_;
  uint lastCookie_ = 0;
};
