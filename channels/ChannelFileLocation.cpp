#include "channels/ChannelFileLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("config.ini");
const QString kOwnFolder = QStringLiteral("efir");

QString& TestFolder() {
  static QString folder;
  return folder;
}

bool InUsersGroups(gid_t group) {
  if (group == ::getegid()) return true;
  const int size = ::getgroups(0, nullptr);
  if (size <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(size));
  groups.resize(static_cast<std::size_t>(std::max(::getgroups(size, groups.data()), 0)));
  return std::ranges::find(groups, group) != groups.end();
}

// The permission bits that apply to the user, besides what the system allows: a process with
// every right (root) may write anywhere, yet a folder made read-only is not meant for writing.
bool WritableByUser(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir() || ::access(QFile::encodeName(folder).constData(), W_OK) != 0) return false;
  QFile::Permission bit = QFile::WriteOther;
  if (info.ownerId() == ::geteuid())
    bit = QFile::WriteOwner;
  else if (InUsersGroups(info.groupId()))
    bit = QFile::WriteGroup;
  return info.permissions().testFlag(bit);
}

// An installed copy, whose desktop entry lies in the prefix beside its folder, never writes into
// its own folder, even where the user may (root may write anywhere under /usr).
bool InstalledCopy(const QString& executableFolder) {
  return QFileInfo::exists(
      QDir(executableFolder).filePath(QStringLiteral("../share/applications/efir.desktop")));
}

QString ConfigHome(const ChannelFilePlaces& places) {
  if (!places.configHome.isEmpty() && QDir::isAbsolutePath(places.configHome))
    return places.configHome;
  return QDir(places.homeFolder).filePath(QStringLiteral(".config"));
}

// Qt takes the root for a missing or empty HOME; the password database knows the user's own
// home. Only a user it does not know keeps the root.
QString HomeFolder() {
  QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr && *user->pw_dir != '\0')
    return QFile::decodeName(user->pw_dir);
  return QDir::rootPath();
}

}  // namespace

ChannelFilePlaces ChannelFilePlacesOfThisRun() {
  return {QCoreApplication::applicationDirPath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
          HomeFolder()};
}

QString ChannelFilePathFor(const ChannelFilePlaces& places) {
  QString beside = QDir(places.executableFolder).filePath(kFileName);
  if (QFileInfo::exists(beside) ||
      (WritableByUser(places.executableFolder) && !InstalledCopy(places.executableFolder)))
    return beside;
  return QDir(ConfigHome(places)).filePath(kOwnFolder + QLatin1Char('/') + kFileName);
}

QString ChannelFilePath() {
  if (!TestFolder().isEmpty()) return QDir(TestFolder()).filePath(kFileName);
  static const QString chosen = ChannelFilePathFor(ChannelFilePlacesOfThisRun());
  return chosen;
}

void MakeChannelFileFolder(const QString& path) {
  QStringList missing;
  QString folder = QFileInfo(path).absolutePath();
  while (!QFileInfo::exists(folder)) {
    missing.prepend(folder);
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) return;
    folder = parent;
  }
  if (missing.isEmpty() || !WritableByUser(folder)) return;
  for (const QString& each : missing) {
    if (!QDir().mkdir(each, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return;
  }
}

void SetChannelFileFolderForTesting(const QString& folder) { TestFolder() = folder; }
