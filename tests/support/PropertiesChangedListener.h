#pragma once

// What a D-Bus object tells of its properties' changes (PropertiesChanged), heard on a
// connection to the bus of the listener's own. The signals come through the event loop of the
// thread that made the listener.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class PropertiesChangedListener : public QObject {
  Q_OBJECT

 public:
  // Listens to the signals of the object at `path` about `interface`, on the bus at `address`;
  // in place once this returns.
  PropertiesChangedListener(const QString& address, const QString& path, QString interface);
  ~PropertiesChangedListener() override;
  PropertiesChangedListener(const PropertiesChangedListener&) = delete;
  PropertiesChangedListener& operator=(const PropertiesChangedListener&) = delete;

  // The changed properties of each signal, in the order they came.
  const QList<QVariantMap>& Told() const { return told_; }

 private Q_SLOTS:
  void Changed(const QString& interface, const QVariantMap& changed, const QStringList&);

 private:
  QString interface_;
  QString connectionName_;
  QDBusConnection connection_;
  QList<QVariantMap> told_;
};
