#include "platform/desktop/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
// A service that does not answer this soon is taken to be absent; the call never holds up
// the pictures for long.
constexpr int kCallTimeoutMilliseconds = 1000;

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString reason) : reason_(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  Release();
  // An answer still on its way would hold the screen saver off until the program ends: it is
  // awaited, and let go at once.
  if (!pending_) return;
  pending_->waitForFinished();
  if (pending_) Inhibited(pending_);
}

void ScreenSaverInhibitor::Hold() {
  wanted_ = true;
  if (cookie_ || pending_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage inhibit = Call("Inhibit");
  inhibit << QCoreApplication::applicationName() << reason_;
  pending_ = new QDBusPendingCallWatcher(bus.asyncCall(inhibit, kCallTimeoutMilliseconds), this);
  connect(pending_, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::Inhibited);
}

void ScreenSaverInhibitor::Release() {
  wanted_ = false;
  UnInhibit();
}

void ScreenSaverInhibitor::Inhibited(QDBusPendingCallWatcher* call) {
  const QDBusPendingReply<uint> reply = *call;
  call->deleteLater();
  pending_ = nullptr;
  if (reply.isError()) return;
  cookie_ = reply.value();
  if (!wanted_) UnInhibit();
}

void ScreenSaverInhibitor::UnInhibit() {
  if (!cookie_) return;
  QDBusMessage unInhibit = Call("UnInhibit");
  unInhibit << *std::exchange(cookie_, std::nullopt);
  // Waited for, so that it is out before the program ends.
  QDBusConnection::sessionBus().call(unInhibit, QDBus::Block, kCallTimeoutMilliseconds);
}
