#include "app/RecordingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Names are cut to this many characters, well within a file name's 255 bytes in UTF-8.
constexpr qsizetype kMaxNameCharacters = 80;
// Characters no file system of a desktop takes in a name, or that shells and file managers
// read as more than a name.
const QString kUnsafe = QStringLiteral("/\\:*?\"<>|");
const QString kUnnamed = QStringLiteral("Канал");

QString SafeName(const QString& channel) {
  QString name;
  for (const QChar character : channel) {
    const bool control = character.category() == QChar::Other_Control ||
                         character.category() == QChar::Other_Format ||
                         character.category() == QChar::Separator_Line ||
                         character.category() == QChar::Separator_Paragraph;
    name += control || kUnsafe.contains(character) ? QChar(u'_') : character;
  }
  name = name.left(kMaxNameCharacters);
  if (name.size() == kMaxNameCharacters && name.back().isHighSurrogate()) name.chop(1);
  name = name.trimmed();
  while (name.startsWith(u'.')) name = name.mid(1).trimmed();
  return name.isEmpty() ? kUnnamed : name;
}

}  // namespace

QString RecordingsFolder() {
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  return QDir(videos.isEmpty() ? QDir::home().filePath(QStringLiteral("Videos")) : videos)
      .filePath(QStringLiteral("efir"));
}

QString RecordingFileName(const QString& channel, const QDateTime& start, const QString& folder) {
  const QString stem = QStringLiteral("%1 %2").arg(
      SafeName(channel), start.toString(QStringLiteral("yyyy-MM-dd HH-mm")));
  QString name = stem + QStringLiteral(".ts");
  for (int copy = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++copy)
    name = QStringLiteral("%1 (%2).ts").arg(stem).arg(copy);
  return name;
}
