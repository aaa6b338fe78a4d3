/*
 * Splits a line into views of its name and value, and builds lines that split back into the same
 * parts, except that line breaks in a value become spaces. The views point into the text passed in
 * and must not outlive it.
 */
#include "IniLine.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front())) text = text.mid(1);
  while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
  return text;
}

// The size check keeps a lone quote, which is both front and back, from counting as a pair.
bool IsQuoted(QStringView text) {
  return text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Blanks and quotes at the ends would be lost on reading, and so would the blank that a
// line break at an end turns into.
bool NeedsQuotes(QStringView value) {
  if (value.isEmpty()) return false;
  // A value `"a"` is written as `""a""`, and reading removes just the outer pair.
  const auto lost = [](QChar c) { return IsBlank(c) || c == u'"' || IsLineBreak(c); };
  return lost(value.front()) || lost(value.back());
}

bool StaysOneName(QStringView name) {
  if (!name.isEmpty() && (IsBlank(name.front()) || IsBlank(name.back()))) return false;
  return std::none_of(name.begin(), name.end(), IsLineBreak);
}

}  // namespace

IniLine ParseIniLine(QStringView line) {
  const QStringView text = TrimBlanks(line);
  if (text.isEmpty() || text.front() == u';' || text.front() == u'#') return {};
  if (text.front() == u'[') {
    // The first "]" ends the name and the rest is ignored: `[a]b` gives `a`, and `[]` a section
    // with an empty name.
    const qsizetype close = text.indexOf(u']');
    if (close < 0) return {};
    return {IniLine::Kind::Section, TrimBlanks(text.sliced(1, close - 1)), {}};
  }
  // Splitting at the first "=" lets values contain more of them: `a=b=c` gives `a` and `b=c`.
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
  // The size must be exact, as the text starts uninitialized: key `a` with value ` b` takes 1 + 1
  // + 2 + 2 = 6 units.
  QString line(key.size() + 1 + value.size() + (quoted ? 2 : 0), Qt::Uninitialized);
  QChar* out = std::copy(key.begin(), key.end(), line.data());
  *out++ = u'=';
  if (quoted) *out++ = u'"';
  // A line break would end the line and turn the rest of the value into lines of their own.
  out = std::replace_copy_if(value.begin(), value.end(), out, IsLineBreak, QChar(u' '));
  if (quoted) *out = u'"';
  return line;
}

bool IsIniKeyName(QStringView key) {
  if (key.isEmpty() || !StaysOneName(key) || key.contains(u'=')) return false;
  // With one of these in front, the line would read back as a comment or a section header.
  return key.front() != u';' && key.front() != u'#' && key.front() != u'[';
}

bool IsIniSectionName(QStringView section) {
  return StaysOneName(section) && !section.contains(u']');
}
