#pragma once

#include <QStringView>
#include <cstddef>

// A section or key name as the store compares them: case-insensitively, by simple case
// folding of each UTF-16 unit, without copying the text. The text must outlive the name.
// The name keeps its hash, so that growing an index does not read every name's text again.
class IniName {
 public:
  explicit IniName(QStringView text);

  QStringView Text() const { return text_; }
  std::size_t Hash() const { return hash_; }
  // Whether two texts are the same name, without hashing either.
  static bool SameFolded(QStringView left, QStringView right);

  friend bool operator==(const IniName& left, const IniName& right) {
    return left.hash_ == right.hash_ && SameFolded(left.text_, right.text_);
  }
  friend std::size_t qHash(const IniName& name, std::size_t seed) { return name.hash_ ^ seed; }

 private:
  QStringView text_;
  std::size_t hash_;
};
