#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>

// A section or key name as the store compares them: case-insensitively, by simple case
// folding of each UTF-16 unit. The name keeps its hash, so that growing an index does not
// read every name's text again.
class IniName {
 public:
  explicit IniName(QString text);

  const QString& Text() const { return text_; }
  // The same name in another text of it, with no need to hash it again.
  IniName In(QString text) const { return IniName(std::move(text), hash_); }

  friend bool operator==(const IniName& left, const IniName& right) {
    return left.hash_ == right.hash_ && SameName(left.text_, right.text_);
  }
  friend std::size_t qHash(const IniName& name, std::size_t seed) { return name.hash_ ^ seed; }

  static bool SameName(QStringView left, QStringView right);

 private:
  IniName(QString text, std::size_t hash) : text_(std::move(text)), hash_(hash) {}

  QString text_;
  std::size_t hash_;
};
