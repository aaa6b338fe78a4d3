#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

// The screen-saver service's calls, answered as the desktop's service does and recorded. They
// come on the recorder's own thread; the tests read what it recorded on theirs.
class ScreenSaverRecorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  QStringList Calls() const;
  int Held() const;

 public slots:
  uint Inhibit(const QString& application, const QString& reason);
  void UnInhibit(uint cookie);

 private:
  mutable QMutex mutex_;
  QStringList calls_;
  QSet<uint> held_;
  uint lastCookie_ = 0;
};
