#include "IniStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Exception.h"

namespace {

constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

// The permission bits themselves, not an access check: a process with every right (root)
// would otherwise replace a file its owner made read-only.
bool MayReplace(const QFileInfo& file) {
  if (file.exists() && !(file.permissions() & kAnyWrite)) return false;
  return QFileInfo(file.absolutePath()).permissions() & kAnyWrite;
}

}  // namespace

std::optional<QByteArray> ReadIniFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return QByteArray();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

void ReplaceIniFile(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  if (!MayReplace(info)) ThrowUnableToWrite(path);
  QSaveFile file(path);
  // The explicit flush matters: commit() drops an error from writing out its last buffer
  // (a full disk) and would rename a cut file over the old one.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
      !file.commit())
    ThrowUnableToWrite(path);
}

void ThrowUnableToWrite(const QString& path) {
  throw EIniFileException("Unable to write to " + QFileInfo(path).absoluteFilePath());
}
