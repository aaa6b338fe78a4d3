#pragma once

#include <QStringView>
#include <cstddef>

// A section or key name as the store compares them: case-insensitively, by simple case
// folding of each UTF-16 unit. It views its text, which must outlive it. The name keeps its
// hash, so that growing an index does not read every name's text again.
class IniName {
 public:
  explicit IniName(QStringView text);

  QStringView Text() const { return text_; }
  // The same name in another text of it, with no need to hash it again.
  IniName In(QStringView text) const { return IniName(text, hash_); }

  friend bool operator==(const IniName& left, const IniName& right) {
    return left.hash_ == right.hash_ && SameName(left.text_, right.text_);
  }
  friend std::size_t qHash(const IniName& name, std::size_t seed) { return name.hash_ ^ seed; }

  static bool SameName(QStringView left, QStringView right);

 private:
  IniName(QStringView text, std::size_t hash) : text_(text), hash_(hash) {}

  QStringView text_;
  std::size_t hash_;
};
