/*
 * Folds a channel name to a key for comparison, joining its words without spaces, so "Sport 1 HD"
 * gives "sport1".
 */
#include "platform/guide/GuideNames.h"

#include <QStringList>

std::string FoldedGuideName(const QString& name) {
  static const QStringList kQualityWords{QStringLiteral("hd"), QStringLiteral("fhd"),
                                         QStringLiteral("uhd"), QStringLiteral("4k")};
  // Tabs and other blanks count as spaces.
  QStringList words = name.toCaseFolded().simplified().split(u' ', Qt::SkipEmptyParts);
  // A name that is nothing but a quality word keeps it, so its key is not empty.
  if (words.size() > 1 && kQualityWords.contains(words.back())) words.removeLast();
  return words.join(QString()).toStdString();
}

std::string FoldedGuideName(const std::string& utf8Name) {
  return FoldedGuideName(QString::fromStdString(utf8Name));
}
