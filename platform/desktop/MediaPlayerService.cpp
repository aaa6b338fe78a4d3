/*
 * Publishes a MediaPlayer on the session bus and announces its property changes. Once a connection
 * is there, Serve registers the object, records the properties as the baseline in told_ and asks
 * for a bus name; the answer arrives later in NameRequested. StateChanged, called from outside or
 * by the adaptors after a control call, sends the differences from told_. Until Serve has
 * succeeded bus_ is null, and both StateChanged and the destructor do nothing.
 */
#include "platform/desktop/MediaPlayerService.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/desktop/MediaPlayerInterfaces.h"
#include "platform/desktop/SessionBus.h"

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kControlsInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// RequestName's flag and its answers.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kExists = 3;
constexpr uint kAlreadyOwner = 4;

// Carries the name as its first argument; RequestName appends its flags after it.
QDBusMessage BusCall(const QString& method, const QString& busName) {
  QDBusMessage call = QDBusMessage::createMethodCall(kBus, kBusPath, kBus, method);
  call << busName;
  return call;
}

}  // namespace

MediaPlayerService::MediaPlayerService(MediaPlayer& player, const QString& name,
                                       const QString& identity)
    : player_(player), name_(name), trackFolder_(QStringLiteral("/%1/track").arg(name)) {
  // Owned by this object, whose interfaces they are.
  new MediaPlayerRoot(this, player, identity, name, [this] { StateChanged(); });
  new MediaPlayerControls(this, player, trackFolder_, [this] { StateChanged(); });
  // The adaptors are created before this, since registering with ExportAdaptors exposes the
  // adaptor children of this object.
  WithSessionBus(this, [this](QDBusConnection& bus) { Serve(bus); });
}

MediaPlayerService::~MediaPlayerService() {
  if (!bus_) return;
  bus_->unregisterObject(kPath);
  // The bus takes a connection's calls in their order: a name still on its way is granted
  // before it is let go.
  for (const QString& busName : requested_)
    bus_->send(BusCall(QStringLiteral("ReleaseName"), busName));
}

void MediaPlayerService::StateChanged() {
  if (!bus_) return;
  const QMap<QString, QVariantMap> now = ChangingProperties();
  for (auto interface = now.cbegin(); interface != now.cend(); ++interface) {
    const QVariantMap& told = told_.value(interface.key());
    QVariantMap changed;
    for (auto property = interface->cbegin(); property != interface->cend(); ++property) {
      // A property missing from told gives an invalid QVariant and so counts as changed. If only
      // the volume goes from 1 to 0.5, the controls' signal carries Volume alone and the root
      // interface sends none.
      if (told.value(property.key()) != property.value())
        changed.insert(property.key(), property.value());
    }
    if (changed.isEmpty()) continue;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The empty list is for properties invalidated without a value; here the new values are sent
    // along.
    signal << interface.key() << changed << QStringList();
    bus_->send(signal);
  }
  told_ = now;
}

void MediaPlayerService::Serve(QDBusConnection& bus) {
  // The object is registered before the name is requested, so a client that sees the name appear
  // finds the object already there.
  if (!bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors)) return;
  bus_ = std::make_unique<QDBusConnection>(bus);
  told_ = ChangingProperties();
  RequestName(kBusNamePrefix + name_);
}

void MediaPlayerService::RequestName(const QString& busName) {
  QDBusMessage request = BusCall(QStringLiteral("RequestName"), busName);
  // The flag must stay a uint, as the bus expects an unsigned 32-bit argument. With it, a taken
  // name is answered with kExists instead of a place in the queue.
  request << kDoNotQueue;
  requested_.append(busName);
  auto* call = new QDBusPendingCallWatcher(bus_->asyncCall(request), this);
  connect(call, &QDBusPendingCallWatcher::finished, this,
          [this, busName](QDBusPendingCallWatcher* finished) { NameRequested(finished, busName); });
}

void MediaPlayerService::NameRequested(QDBusPendingCallWatcher* call, const QString& busName) {
  // This runs inside the watcher's own finished signal, so deletion waits for the event loop.
  call->deleteLater();
  const QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) return;
  if (reply.value() == kPrimaryOwner || reply.value() == kAlreadyOwner) {
    busName_ = busName;
  } else if (reply.value() == kExists && busName == kBusNamePrefix + name_) {
    // With name_ "player" and process 1234, the second request is for
    // org.mpris.MediaPlayer2.player.instance1234. That differs from the plain name, so a second
    // kExists ends the attempts and busName_ stays empty.
    RequestName(QStringLiteral("%1.instance%2").arg(busName).arg(::getpid()));
  }
}

QMap<QString, QVariantMap> MediaPlayerService::ChangingProperties() const {
  // One snapshot feeds both maps, so the two interfaces describe the same moment.
  const MediaPlayerState state = player_.State();
  return {{kRootInterface, MediaPlayerRoot::ChangingProperties(state)},
          {kControlsInterface, MediaPlayerControls::ChangingProperties(state, trackFolder_)}};
}
