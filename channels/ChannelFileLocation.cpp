#include "channels/ChannelFileLocation.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString& TestFolder() {
  static QString folder;
  return folder;
}

}  // namespace

QString ChannelFilePath() {
  const QString folder =
      TestFolder().isEmpty() ? QCoreApplication::applicationDirPath() : TestFolder();
  return QDir(folder).filePath(QStringLiteral("config.ini"));
}

void SetChannelFileFolderForTesting(const QString& folder) { TestFolder() = folder; }
