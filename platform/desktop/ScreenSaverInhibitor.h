#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QDBusConnection;
class QDBusPendingCallWatcher;

// Holds off the desktop's screen saver and screen blanking through the freedesktop
// screen-saver service on the session bus. Without a bus or a service nothing happens. No call
// waits for the bus: each reply is handled when it comes.
class ScreenSaverInhibitor : public QObject {
  Q_OBJECT

 public:
  explicit ScreenSaverInhibitor(QString reason);
  // Lets go, if held, or as soon as the hold on its way comes.
  ~ScreenSaverInhibitor() override;

  void Hold();
  void Release();

  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

 private:
  void Inhibit(QDBusConnection& bus);
  void Inhibited(QDBusPendingCallWatcher* call);
  void UnInhibit();

  QString reason_;
  bool wanted_ = false;
  bool awaitingBus_ = false;
  QPointer<QDBusPendingCallWatcher> pending_;
  std::optional<uint> cookie_;
};
