#include "support/PropertiesChangedListener.h"

#include <QDBusConnectionInterface>
#include <utility>

PropertiesChangedListener::PropertiesChangedListener(const QString& address, const QString& path,
                                                     QString interface)
    : interface_(std::move(interface)),
      connectionName_(QStringLiteral("listener-%1").arg(reinterpret_cast<quintptr>(this))),
      connection_(QDBusConnection::connectToBus(address, connectionName_)) {
  connection_.connect(QString(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(Changed(QString, QVariantMap, QStringList)));
  // The bus takes a connection's messages in their order: once a call has been answered, the
  // match made before it is in place.
  connection_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

PropertiesChangedListener::~PropertiesChangedListener() {
  QDBusConnection::disconnectFromBus(connectionName_);
}

void PropertiesChangedListener::Changed(const QString& interface, const QVariantMap& changed,
                                        const QStringList& /*invalidated*/) {
  if (interface == interface_) told_.append(changed);
}
