#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// Holds off the desktop's screen saver and screen blanking through the freedesktop
// screen-saver service on the session bus. Without a bus or a service nothing happens.
class ScreenSaverInhibitor : public QObject {
  Q_OBJECT

 public:
  explicit ScreenSaverInhibitor(QString reason);
  // Lets go, if held.
  ~ScreenSaverInhibitor() override;

  void Hold();
  void Release();

  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

 private:
  void Inhibited(QDBusPendingCallWatcher* call);
  void UnInhibit();

  QString reason_;
  bool wanted_ = false;
  QPointer<QDBusPendingCallWatcher> pending_;
  std::optional<uint> cookie_;
};
