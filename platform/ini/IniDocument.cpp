#include "IniDocument.h"

#include <QSet>

#include "IniLine.h"
#include "IniText.h"

namespace {

// CR LF, LF and a lone CR all end a line; a line end after the last line adds no line.
template <typename Visit>
void ForEachLine(QStringView text, Visit visit) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    visit(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) visit(text.sliced(start));
}

QString Viewing(QStringView line) { return QString::fromRawData(line.data(), line.size()); }

}  // namespace

IniDocument::IniDocument(QString text) : text_(std::move(text)) {
  ForEachLine(text_, [this](QStringView line) {
    const IniLine parsed = ParseIniLine(line);
    if (parsed.kind == IniLine::Kind::Section)
      AppendSection(Viewing(line));
    else
      AppendLine(sections_.back(), Viewing(line), parsed);
  });
}

IniDocument::KeyIndex& IniDocument::KeysOf(const Section& section) {
  if (section.keys) return *section.keys;
  KeyIndex& keys = section.keys.emplace();
  keys.reserve(static_cast<qsizetype>(section.lines.size()));
  section.uniqueKeys = true;
  for (qsizetype index = 0; index < static_cast<qsizetype>(section.lines.size()); ++index) {
    const IniLine parsed = ParseIniLine(section.lines[index]);
    if (parsed.kind != IniLine::Kind::Key) continue;
    // A key seen before keeps its first line.
    const qsizetype before = keys.size();
    qsizetype& line = keys[IniName(parsed.name)];
    if (keys.size() == before)
      section.uniqueKeys = false;
    else
      line = index;
  }
  return keys;
}

std::optional<qsizetype> IniDocument::LineOf(const Section& section, QStringView key) const {
  const KeyIndex& keys = KeysOf(section);
  if (section.uniqueKeys && nextKeyLine_ < static_cast<qsizetype>(section.lines.size())) {
    const IniLine guessed = ParseIniLine(section.lines[nextKeyLine_]);
    if (guessed.kind == IniLine::Kind::Key && IniName::SameFolded(guessed.name, key))
      return nextKeyLine_++;
  }
  const auto found = keys.constFind(IniName(key));
  if (found == keys.cend()) return std::nullopt;
  nextKeyLine_ = *found + 1;
  return *found;
}

void IniDocument::AppendLine(Section& section, QString line, const IniLine& parsed) {
  if (parsed.kind != IniLine::Kind::Key) {
    section.trailer.push_back(std::move(line));
    return;
  }
  for (QString& kept : section.trailer) section.lines.push_back(std::move(kept));
  section.trailer.clear();
  section.lines.push_back(std::move(line));
}

void IniDocument::AppendNewKey(Section& section, QString line) {
  section.lines.push_back(std::move(line));
  if (section.keys)
    section.keys->insert(IniName(ParseIniLine(section.lines.back()).name),
                         static_cast<qsizetype>(section.lines.size()) - 1);
}

IniDocument::Section& IniDocument::AppendSection(QString header) {
  lastSections_ = nullptr;
  Section& section = sections_.emplace_back(Section{std::move(header), {}, {}, {}});
  sectionsByName_[IniName(ParseIniLine(section.header).name)].push_back(std::prev(sections_.end()));
  return section;
}

const std::vector<IniDocument::SectionList::iterator>* IniDocument::SectionsNamed(
    const QString& name) const {
  if (lastSections_ && IniName::SameFolded(lastSectionName_, name)) return lastSections_;
  const auto found = sectionsByName_.constFind(IniName(name));
  if (found == sectionsByName_.cend()) return nullptr;
  lastSectionName_ = name;
  lastSections_ = &found.value();
  return lastSections_;
}

QByteArray IniDocument::Encoded() const {
  qsizetype units = 0;
  for (const Section& section : sections_) {
    units += section.header.isEmpty() ? 0 : section.header.size() + 1;
    for (const QString& line : section.lines) units += line.size() + 1;
    for (const QString& line : section.trailer) units += line.size() + 1;
  }
  IniTextEncoder encoder(units);
  for (const Section& section : sections_) {
    if (!section.header.isEmpty()) encoder.AppendLine(section.header);
    for (const QString& line : section.lines) encoder.AppendLine(line);
    for (const QString& line : section.trailer) encoder.AppendLine(line);
  }
  return encoder.Finish();
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const auto* sections = SectionsNamed(section);
  if (!sections) return std::nullopt;
  for (const SectionList::iterator& found : *sections) {
    const std::optional<qsizetype> line = LineOf(*found, key);
    if (line) return ParseIniLine(found->lines[*line]).value.toString();
  }
  return std::nullopt;
}

QStringList IniDocument::Keys(const QString& section) const {
  QStringList keys;
  const auto* sections = SectionsNamed(section);
  if (!sections) return keys;
  // Only a key of a section that has a namesake before it can have been listed already.
  const bool namesakes = sections->size() > 1;
  QSet<IniName> listed;
  for (const SectionList::iterator& found : *sections) {
    const KeyIndex& index = KeysOf(*found);
    keys.reserve(keys.size() + index.size());
    for (qsizetype line = 0; line < static_cast<qsizetype>(found->lines.size()); ++line) {
      const IniLine parsed = ParseIniLine(found->lines[line]);
      if (parsed.kind != IniLine::Kind::Key) continue;
      if (!found->uniqueKeys || namesakes) {
        const IniName name(parsed.name);
        if (!found->uniqueKeys && index.value(name) != line) continue;
        if (namesakes && listed.contains(name)) continue;
        if (namesakes) listed.insert(name);
      }
      keys.append(parsed.name.toString());
    }
  }
  return keys;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  const auto* sections = SectionsNamed(section);
  if (sections) {
    for (const SectionList::iterator& found : *sections) {
      KeyIndex& keys = KeysOf(*found);
      const auto line = keys.find(IniName(key));
      if (line == keys.end()) continue;
      const qsizetype index = *line;
      QString& text = found->lines[index];
      QString replaced = FormatIniKeyLine(ParseIniLine(text).name, value);
      // The name in the index views the old line, so it goes before the line does.
      keys.erase(line);
      text = std::move(replaced);
      keys.insert(IniName(ParseIniLine(text).name), index);
      return;
    }
  }
  Section& target = sections ? *sections->front() : AppendSection(FormatIniSectionLine(section));
  AppendNewKey(target, FormatIniKeyLine(key, value));
}

void IniDocument::EraseSection(const QString& section) {
  const auto found = sectionsByName_.find(IniName(section));
  if (found == sectionsByName_.end()) return;
  lastSections_ = nullptr;
  const std::vector<SectionList::iterator> erased = std::move(found.value());
  // The name in the index views a header, so it goes before the sections do.
  sectionsByName_.erase(found);
  for (const SectionList::iterator& gone : erased) sections_.erase(gone);
}
