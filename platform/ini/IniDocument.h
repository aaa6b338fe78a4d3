#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <list>
#include <optional>
#include <vector>

#include "IniName.h"

struct IniLine;

// The lines of an INI file with case-insensitive lookups of sections and keys. Every line
// is kept as found, so writing the document back changes only the lines that were set.
//
// In a hand-edited file with the same section or key twice, the first one wins, as with
// the Windows INI service: reads and writes go to the first key of a name, a new key goes
// to the first section of a name, and erasing a section erases all of that name.
class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(QString text);
  // The lines view the text the document was made from.
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;

  // The file's bytes: LF line ends, a line end after the last line too.
  QByteArray Encoded() const;

  std::optional<QString> Value(const QString& section, const QString& key) const;
  QStringList Keys(const QString& section) const;

  // An existing key gets its new value in place; a new key goes after the last key of its
  // section, a new section at the end of the document.
  void SetValue(const QString& section, const QString& key, const QString& value);
  void EraseSection(const QString& section);

 private:
  struct Section {
    // Empty for the lines before the first section header.
    QString header;
    // The lines up to the last key, then the comments and blank lines after it, so that
    // a new key goes before a blank line that separates the next section.
    std::vector<QString> lines;
    std::vector<QString> trailer;
    // Each key's first line in `lines`, made on the first lookup, so that a section that
    // is only erased or written whole costs no index; the names view the lines.
    mutable std::optional<QHash<IniName, qsizetype>> keys;
    // Known with the index: no key has a second line, so any line of a key is its first.
    mutable bool uniqueKeys = false;
  };
  using SectionList = std::list<Section>;
  using KeyIndex = QHash<IniName, qsizetype>;

  static KeyIndex& KeysOf(const Section& section);
  // The first line of the key in the section.
  std::optional<qsizetype> LineOf(const Section& section, QStringView key) const;
  static void AppendLine(Section& section, QString line, const IniLine& parsed);
  // A key the section does not have yet.
  static void AppendNewKey(Section& section, QString line);
  Section& AppendSection(QString header);
  // The sections of a name in file order; null when there is none.
  const std::vector<SectionList::iterator>* SectionsNamed(const QString& name) const;

  // The file's text, which unchanged lines view without a copy of their own.
  QString text_;
  SectionList sections_{1};
  // The sections of each name in file order; the names view the headers.
  QHash<IniName, std::vector<SectionList::iterator>> sectionsByName_;
  // Where the next key read is likely to be: keys are mostly read in file order, and a guess
  // that is checked costs less than a lookup in a large index.
  mutable qsizetype nextKeyLine_ = 0;
  // The sections of the name looked up last, since a load or a save asks for one section
  // again and again; any change of the sections forgets them.
  mutable QString lastSectionName_;
  mutable const std::vector<SectionList::iterator>* lastSections_ = nullptr;
};
