#include "IniLine.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front())) text = text.mid(1);
  while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
  return text;
}

bool IsQuoted(QStringView text) {
  return text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Blanks and quotes at the ends would be lost on reading, and so would the blank that a
// line break at an end turns into.
bool NeedsQuotes(QStringView value) {
  if (value.isEmpty()) return false;
  const auto lost = [](QChar c) { return IsBlank(c) || c == u'"' || IsLineBreak(c); };
  return lost(value.front()) || lost(value.back());
}

}  // namespace

IniLine ParseIniLine(QStringView line) {
  const QStringView text = TrimBlanks(line);
  if (text.isEmpty() || text.front() == u';' || text.front() == u'#') return {};
  if (text.front() == u'[') {
    const qsizetype close = text.indexOf(u']');
    if (close < 0) return {};
    return {IniLine::Kind::Section, TrimBlanks(text.sliced(1, close - 1)), {}};
  }
  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0) return {};
  const QStringView key = TrimBlanks(text.first(equals));
  if (key.isEmpty()) return {};
  QStringView value = TrimBlanks(text.sliced(equals + 1));
  if (IsQuoted(value)) value = value.sliced(1, value.size() - 2);
  return {IniLine::Kind::Key, key, value};
}

QString FormatIniSectionLine(const QString& name) { return u'[' + name + u']'; }

QString FormatIniKeyLine(QStringView key, QStringView value) {
  const bool quoted = NeedsQuotes(value);
  QString line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append(u'=');
  if (quoted) line.append(u'"');
  line.append(value);
  if (quoted) line.append(u'"');
  // A line break would end the line and turn the rest of the value into lines of their own.
  if (value.contains(u'\r') || value.contains(u'\n'))
    std::replace_if(line.begin() + key.size() + 1, line.end(), IsLineBreak, QChar(u' '));
  return line;
}
