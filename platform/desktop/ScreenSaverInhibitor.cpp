#include "platform/desktop/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

#include "platform/desktop/SessionBus.h"

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

// Sent without waiting: the bus library writes it out as it is sent, and a service that
// missed it all the same lets the hold go when the program leaves the bus. A cookie comes only
// over a connected bus, so the bus is there at once.
void SendUnInhibit(QObject* context, uint cookie) {
  WithSessionBus(context, [cookie](QDBusConnection& bus) {
    QDBusMessage unInhibit = Call("UnInhibit");
    unInhibit << cookie;
    bus.send(unInhibit);
  });
}

std::optional<uint> Cookie(QDBusPendingCallWatcher* call) {
  const QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) return std::nullopt;
  return reply.value();
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString reason) : reason_(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  Release();
  if (!pending_) return;
  // The hold on its way is let go as it comes, by its call, which outlives this.
  pending_->setParent(QCoreApplication::instance());
  connect(pending_, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* call) {
    if (const std::optional<uint> cookie = Cookie(call)) SendUnInhibit(call, *cookie);
    call->deleteLater();
  });
}

void ScreenSaverInhibitor::Hold() {
  wanted_ = true;
  if (cookie_ || pending_ || awaitingBus_) return;
  awaitingBus_ = true;
  WithSessionBus(this, [this](QDBusConnection& bus) { Inhibit(bus); });
}

void ScreenSaverInhibitor::Release() {
  wanted_ = false;
  UnInhibit();
}

void ScreenSaverInhibitor::Inhibit(QDBusConnection& bus) {
  awaitingBus_ = false;
  if (!wanted_ || cookie_ || pending_) return;
  QDBusMessage inhibit = Call("Inhibit");
  inhibit << QCoreApplication::applicationName() << reason_;
  pending_ = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
  connect(pending_, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::Inhibited);
}

void ScreenSaverInhibitor::Inhibited(QDBusPendingCallWatcher* call) {
  cookie_ = Cookie(call);
  call->deleteLater();
  pending_ = nullptr;
  if (!wanted_) UnInhibit();
}

void ScreenSaverInhibitor::UnInhibit() {
  if (cookie_) SendUnInhibit(this, *std::exchange(cookie_, std::nullopt));
}
