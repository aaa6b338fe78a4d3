#include "IniName.h"

#include <cstdint>

namespace {

char16_t Folded(QChar c) {
  const char16_t unit = c.unicode();
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
  return QChar::toCaseFolded(unit);
}

// FNV-1a over the folded units, then a final mix, since the index picks its bucket from the
// low bits and names often differ only in a digit or two.
std::size_t FoldedHash(QStringView text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const QChar c : text) hash = (hash ^ Folded(c)) * 1099511628211ULL;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return static_cast<std::size_t>(hash);
}

}  // namespace

IniName::IniName(QStringView text) : text_(text), hash_(FoldedHash(text)) {}

bool IniName::SameName(QStringView left, QStringView right) {
  if (left.size() != right.size()) return false;
  for (qsizetype i = 0; i < left.size(); ++i)
    if (Folded(left[i]) != Folded(right[i])) return false;
  return true;
}
