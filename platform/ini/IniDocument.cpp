#include "IniDocument.h"

#include <QSet>

#include "IniLine.h"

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
  // From the last line up, so that of two lines of a key the first one is inserted last.
  for (auto index = static_cast<qsizetype>(section.lines.size()) - 1; index >= 0; --index) {
    const IniLine parsed = ParseIniLine(section.lines[index]);
    if (parsed.kind == IniLine::Kind::Key) keys.insert(IniName(parsed.name), index);
  }
  return keys;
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
  Section& section = sections_.emplace_back(Section{std::move(header), {}, {}, {}});
  sectionsByName_[IniName(ParseIniLine(section.header).name)].push_back(std::prev(sections_.end()));
  return section;
}

const std::vector<IniDocument::SectionList::iterator>* IniDocument::SectionsNamed(
    QStringView name) const {
  const auto found = sectionsByName_.constFind(IniName(name));
  return found == sectionsByName_.cend() ? nullptr : &found.value();
}

QString IniDocument::Text() const {
  qsizetype size = 0;
  for (const Section& section : sections_) {
    size += section.header.isEmpty() ? 0 : section.header.size() + 1;
    for (const QString& line : section.lines) size += line.size() + 1;
    for (const QString& line : section.trailer) size += line.size() + 1;
  }
  QString text;
  text.reserve(size);
  const auto append = [&text](const QString& line) { text.append(line).append(u'\n'); };
  for (const Section& section : sections_) {
    if (!section.header.isEmpty()) append(section.header);
    for (const QString& line : section.lines) append(line);
    for (const QString& line : section.trailer) append(line);
  }
  return text;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const auto* sections = SectionsNamed(section);
  if (!sections) return std::nullopt;
  for (const SectionList::iterator& found : *sections) {
    const KeyIndex& keys = KeysOf(*found);
    const auto line = keys.constFind(IniName(key));
    if (line != keys.cend()) return ParseIniLine(found->lines[*line]).value.toString();
  }
  return std::nullopt;
}

QStringList IniDocument::Keys(const QString& section) const {
  QStringList keys;
  const auto* sections = SectionsNamed(section);
  if (!sections) return keys;
  QSet<IniName> seen;
  for (const SectionList::iterator& found : *sections) {
    for (const QString& line : found->lines) {
      const IniLine parsed = ParseIniLine(line);
      if (parsed.kind != IniLine::Kind::Key) continue;
      const IniName name(parsed.name);
      if (seen.contains(name)) continue;
      seen.insert(name);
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
  const std::vector<SectionList::iterator> erased = std::move(found.value());
  // The name in the index views a header, so it goes before the sections do.
  sectionsByName_.erase(found);
  for (const SectionList::iterator& gone : erased) sections_.erase(gone);
}
