#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <list>
#include <optional>
#include <vector>

#include "IniKeyIndex.h"
#include "IniLine.h"
#include "IniLineBuffer.h"
#include "IniName.h"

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
  QByteArray Encoded();

  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Every key line of the sections of the name in file order, with its value: a key that
  // stands twice is visited twice, though reads give only the first.
  void ForEachKey(const QString& section,
                  const std::function<void(QStringView key, QStringView value)>& visit) const;

  // An existing key gets its new value in place; a new key goes after the last key of its
  // section, a new section at the end of the document.
  void SetValue(const QString& section, const QString& key, const QString& value);
  void EraseSection(const QString& section);

 private:
  struct Section {
    // Empty for the lines before the first section header.
    QString header;
    // The lines up to the last key, then the comments and blank lines after it, so that
    // a new key goes before a blank line that separates the next section. They view the
    // file's text or, once set, `made`.
    std::vector<QStringView> lines;
    std::vector<QStringView> trailer;
    IniLineBuffer made;
    // The units of `made` that no line views any more.
    qsizetype dropped = 0;
    // Each key's first line in `lines`, made on the first lookup, so that a section that
    // is only erased, walked or written whole costs no index.
    std::optional<IniKeyIndex> keys;
    // The new keys appended since, last in `lines`, which are not in the index yet: a long
    // run of writes then fills the index in one batch instead of a jump through it for each.
    // A key written twice or already there is found only then.
    std::vector<IniKeyIndex::Entry> pending;
    // Known with the index: no key has a second line, so any line of a key is its first.
    bool uniqueKeys = false;
  };
  using SectionList = std::list<Section>;
  struct KeyLine {
    qsizetype index;
    IniLine parsed;
  };

  // The index with the pending keys in it. Reads settle the writes before them; the content
  // stays the same, so reads stay const.
  IniKeyIndex& KeysOf(Section& section) const;
  // Puts the pending keys into the index; a key that had a line already gets the value of
  // its last pending line there, and the pending lines of it go.
  void Settle(Section& section) const;
  // The first line of the key in the section.
  std::optional<KeyLine> LineOf(Section& section, QStringView key) const;
  static void AppendLine(Section& section, QStringView line, const IniLine& parsed);
  // Gives the key its value in place, or appends it when the section does not have it yet.
  void PutKey(Section& section, const QString& key, const QString& value);
  // The key's line at `index` gets the value; `made` is a line already made for it with the
  // key as the caller spelt it, or empty.
  void ReplaceValue(Section& section, qsizetype index, QStringView value, QStringView made) const;
  // Copies the lines the section made into a buffer of their own once most of it is dropped.
  void CompactMade(Section& section) const;
  bool ViewsFileText(QStringView line) const;
  Section& AppendSection(const QString& name);
  Section& AppendParsedSection(QString header, QStringView name);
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
  // The size of the section erased last, which is mostly written again at once with about
  // as many keys, so that its lines and index need not grow step by step.
  QString erasedName_;
  qsizetype erasedLines_ = 0;
  qsizetype erasedUnits_ = 0;
};
