/*
 * Picks the guides' cache folder by comparing the folder of the channel file in use with the one
 * the user's configuration would give.
 */
#include "channels/guide/GuideCacheFolder.h"

#include <QDir>
#include <QFileInfo>

#include "channels/ChannelFileLocation.h"

QString GuideCacheFolder() {
  const ChannelFilePlaces places = ChannelFilePlacesOfThisRun();
  QString channelFolder = QFileInfo(ChannelFilePath()).absolutePath();
  // A list kept in the user's configuration folder has its cache in the user's cache folder.
  const QString userConfiguration = QFileInfo(ChannelFilePathFor(places)).absolutePath();
  if (channelFolder != userConfiguration ||
      channelFolder == QDir(places.executableFolder).absolutePath())
    return channelFolder;
  const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME counts as unset: with the home folder /home/u the result is then
  // /home/u/.cache/efir.
  const QString cache = !cacheHome.isEmpty() && QDir::isAbsolutePath(cacheHome)
                            ? cacheHome
                            : QDir(places.homeFolder).filePath(QStringLiteral(".cache"));
  return QDir(cache).filePath(QStringLiteral("efir"));
}
