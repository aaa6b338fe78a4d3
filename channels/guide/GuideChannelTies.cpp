/*
 * Keeps the ties in a hash by address and carries them to and from a text file of tab-separated
 * lines. Write escapes each value so that the separators stay unambiguous, and Read splits first
 * and unescapes after. Read passes each line through Tie, so a repeated address keeps its last
 * line.
 */
#include "channels/guide/GuideChannelTies.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// However large the file, no more than this is read of it.
constexpr qint64 kMaxTiesBytes = qint64{64} * 1024 * 1024;

// One line a tie: address, id, name and logo apart by tabs; a tab, a line break or a backslash
// inside a value is written as \t, \n or \\.
QString Escaped(const QString& value) {
  QString escaped = value;
  // Backslashes go first: done after the tabs, this would double the backslash of each \t just
  // written, and it would read back as a backslash and a "t".
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'\t', QStringLiteral("\\t"));
  escaped.replace(u'\n', QStringLiteral("\\n"));
  escaped.replace(u'\r', QStringLiteral("\\r"));
  return escaped;
}

QString Unescaped(QStringView value) {
  QString plain;
  plain.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and stays as it is.
    if (value[i] != u'\\' || i + 1 == value.size()) {
      plain += value[i];
      continue;
    }
    const QChar next = value[++i];
    plain += next == u't'   ? QChar(u'\t')
             : next == u'n' ? QChar(u'\n')
             : next == u'r' ? QChar(u'\r')
                            : next;
  }
  return plain;
}

bool Empty(const GuideTie& tie) {
  return tie.guideId.isEmpty() && tie.guideName.isEmpty() && tie.logo.isEmpty();
}

}  // namespace

GuideChannelTies GuideChannelTies::Read(const QString& path) {
  GuideChannelTies ties;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ties;
  const QString text = QString::fromUtf8(file.read(kMaxTiesBytes));
  for (const QStringView line : QStringView(text).tokenize(u'\n')) {
    const QList<QStringView> fields = line.split(u'\t');
    if (fields.size() != 4 || fields[0].isEmpty()) continue;
    ties.Tie(Unescaped(fields[0]),
             {Unescaped(fields[1]), Unescaped(fields[2]), Unescaped(fields[3])});
  }
  return ties;
}

bool GuideChannelTies::Write(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (auto each = ties_.cbegin(); each != ties_.cend(); ++each) {
    const QStringList fields{Escaped(each.key()), Escaped(each->guideId), Escaped(each->guideName),
                             Escaped(each->logo)};
    file.write((fields.join(u'\t') + u'\n').toUtf8());
  }
  return file.commit();
}

bool GuideChannelTies::Tie(const QString& address, const GuideTie& tie) {
  // The count removed tells whether there was a tie, so untying an unknown address reports no
  // change.
  if (Empty(tie)) return ties_.remove(address) > 0;
  const auto found = ties_.constFind(address);
  if (found != ties_.cend() && *found == tie) return false;
  ties_.insert(address, tie);
  return true;
}
