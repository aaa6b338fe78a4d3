/*
 * Works out the folder's path from the environment without creating it; a relative XDG_CACHE_HOME
 * is ignored like an empty one.
 */
#include "platform/timeshift/KeptStreamFolder.h"

#include <QDir>

QString KeptStreamFolder() {
  const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
  const QString cache = !cacheHome.isEmpty() && QDir::isAbsolutePath(cacheHome)
                            ? cacheHome
                            : QDir::home().filePath(QStringLiteral(".cache"));
  return QDir(cache).filePath(QStringLiteral("efir"));
}
