#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "IniName.h"

// The lines of an INI file with case-insensitive lookups of sections and keys. Every line
// is kept as found, so writing the document back changes only the lines that were set.
//
// The lines as read view the file's text, and every name in an index views a header or a
// line, so that reading a large file makes no string for each of its lines.
//
// In a hand-edited file with the same section or key twice, the first one wins, as with
// the Windows INI service: reads and writes go to the first key of a name, a new key goes
// to the first section of a name, and erasing a section erases all of that name.
class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(QString text);
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;

  // Gives the file's bytes to `write` a piece at a time, in order: UTF-8, LF line ends, a line
  // end after the last line too.
  void Encode(const std::function<void(QByteArrayView bytes)>& write) const;

  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Every key line of the sections of the name in file order, with its value: a key that
  // stands twice is visited twice, though reads give only the first.
  void ForEachKey(const QString& section,
                  const std::function<void(QStringView key, QStringView value)>& visit) const;

  // An existing key gets its new value in place; a new key goes after the last key of its
  // section, a new section at the end of the document. The names must be ones the file can
  // hold (IsIniSectionName, IsIniKeyName).
  void SetValue(const QString& section, const QString& key, const QString& value);
  void EraseSection(const QString& section);
  // EraseSection, then one section of the name at the end of the document holding the key
  // lines (FormatIniKeyLine, of names the file can hold) as they are; none for no lines.
  void ReplaceSection(const QString& section, std::vector<QString> keyLines);

 private:
  // A key's line in its section; none only for a key just being added.
  using KeyIndex = QHash<IniName, std::optional<std::size_t>>;
  struct Section {
    // The header line as found; empty for the lines before the first header.
    QString header;
    // The lines up to the last key, then the comments and blank lines after it, so that a new
    // key goes before a blank line that separates the next section.
    std::vector<QString> lines;
    std::vector<QString> trailer;
    // Each key's first line in `lines`, under the key as the file or the first write spells
    // it. Made at the first lookup, so that a load that walks the section or a save that
    // erases it needs none.
    mutable std::optional<KeyIndex> keys;
  };

  static KeyIndex& KeysOf(const Section& section);
  void AppendLine(QString line);
  Section& AppendSection(QString header);
  // Gives the key its value in the section, in place or as a new line after its last key.
  static void PutKey(Section& section, const IniName& key, const QString& value);
  // The sections of a name in file order, as indices into `sections_`; null when none.
  const std::vector<std::size_t>* SectionsNamed(const QString& name) const;
  void IndexSections();

  QString text_;
  std::vector<Section> sections_{1};
  QHash<IniName, std::vector<std::size_t>> sectionsByName_;
};
