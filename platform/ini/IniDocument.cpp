#include "IniDocument.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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

// A section that drops less than this keeps its buffer whatever the share.
constexpr qsizetype kCompactableUnits = 4096;

}  // namespace

IniDocument::IniDocument(QString text) : text_(std::move(text)) {
  ForEachLine(text_, [this](QStringView line) {
    const IniLine parsed = ParseIniLine(line);
    if (parsed.kind == IniLine::Kind::Section)
      AppendParsedSection(Viewing(line), parsed.name);
    else
      AppendLine(sections_.back(), line, parsed);
  });
}

IniKeyIndex& IniDocument::KeysOf(Section& section) const {
  const auto nameOf = [&](qsizetype line) { return ParseIniLine(section.lines[line]).name; };
  if (!section.keys) {
    std::vector<IniKeyIndex::Entry> entries;
    const auto indexed = static_cast<qsizetype>(section.lines.size() - section.pending.size());
    entries.reserve(static_cast<std::size_t>(indexed));
    for (qsizetype index = 0; index < indexed; ++index) {
      const IniLine parsed = ParseIniLine(section.lines[index]);
      if (parsed.kind != IniLine::Kind::Key) continue;
      entries.push_back({static_cast<std::uint32_t>(IniName(parsed.name).Hash()),
                         static_cast<std::uint32_t>(index)});
    }
    section.uniqueKeys = true;
    // A key seen before keeps its first line.
    section.keys.emplace().InsertAll(std::move(entries), nameOf,
                                     [&](qsizetype, qsizetype) { section.uniqueKeys = false; });
  }
  if (!section.pending.empty()) Settle(section);
  return *section.keys;
}

void IniDocument::Settle(Section& section) const {
  std::vector<std::pair<qsizetype, qsizetype>> written;
  section.keys->InsertAll(
      std::exchange(section.pending, {}),
      [&](qsizetype line) { return ParseIniLine(section.lines[line]).name; },
      [&](qsizetype first, qsizetype line) { written.emplace_back(line, first); });
  if (written.empty()) return;
  // In the order of the writes, so that the last one's value stays.
  std::sort(written.begin(), written.end());
  std::vector<bool> gone(section.lines.size());
  for (const auto& [line, first] : written) {
    const QStringView made = section.lines[static_cast<std::size_t>(line)];
    ReplaceValue(section, first, ParseIniLine(made).value, made);
    gone[static_cast<std::size_t>(line)] = true;
  }
  std::size_t kept = 0;
  for (std::size_t line = 0; line < section.lines.size(); ++line)
    if (!gone[line]) section.lines[kept++] = section.lines[line];
  section.lines.resize(kept);
  // The lines after a removed one moved up: the index is made again.
  section.keys.reset();
  KeysOf(section);
}

std::optional<IniDocument::KeyLine> IniDocument::LineOf(Section& section, QStringView key) const {
  const IniKeyIndex& keys = KeysOf(section);
  if (section.uniqueKeys && nextKeyLine_ < static_cast<qsizetype>(section.lines.size())) {
    const IniLine guessed = ParseIniLine(section.lines[nextKeyLine_]);
    if (guessed.kind == IniLine::Kind::Key && IniName::SameFolded(guessed.name, key))
      return KeyLine{nextKeyLine_++, guessed};
  }
  const qsizetype found = keys.Find(
      IniName(key), [&](qsizetype line) { return ParseIniLine(section.lines[line]).name; });
  if (found == IniKeyIndex::kNone) return std::nullopt;
  nextKeyLine_ = found + 1;
  return KeyLine{found, ParseIniLine(section.lines[found])};
}

void IniDocument::AppendLine(Section& section, QStringView line, const IniLine& parsed) {
  if (parsed.kind != IniLine::Kind::Key) {
    section.trailer.push_back(line);
    return;
  }
  section.lines.insert(section.lines.end(), section.trailer.begin(), section.trailer.end());
  section.trailer.clear();
  section.lines.push_back(line);
}

void IniDocument::PutKey(Section& section, const QString& key, const QString& value) {
  const auto appended = static_cast<qsizetype>(section.lines.size());
  if (IsPlainIniKey(key)) {
    // Appended as a new key; the index takes its name from the line when it settles.
    const QStringView line = FormatIniKeyLine(key, value, section.made);
    section.lines.push_back(line);
    section.pending.push_back({static_cast<std::uint32_t>(IniName(line.first(key.size())).Hash()),
                               static_cast<std::uint32_t>(appended)});
    return;
  }
  // Blanks or an "=" in the key: the new line's name is not the key looked up.
  IniKeyIndex& keys = KeysOf(section);
  const auto nameOf = [&](qsizetype line) { return ParseIniLine(section.lines[line]).name; };
  const qsizetype existing = keys.Find(IniName(key), nameOf);
  if (existing != IniKeyIndex::kNone) {
    ReplaceValue(section, existing, value, {});
    return;
  }
  section.lines.push_back(FormatIniKeyLine(key, value, section.made));
  const IniLine parsed = ParseIniLine(section.lines.back());
  if (parsed.kind == IniLine::Kind::Key) keys.FindOrInsert(IniName(parsed.name), appended, nameOf);
}

void IniDocument::ReplaceValue(Section& section, qsizetype index, QStringView value,
                               QStringView made) const {
  QStringView& line = section.lines[static_cast<std::size_t>(index)];
  // The line keeps the key as the file spells it.
  const QStringView name = ParseIniLine(line).name;
  if (!ViewsFileText(line)) section.dropped += line.size();
  if (made.startsWith(name) && made.size() > name.size() && made[name.size()] == u'=') {
    line = made;
  } else {
    section.dropped += made.size();
    line = FormatIniKeyLine(name, value, section.made);
  }
  CompactMade(section);
}

void IniDocument::CompactMade(Section& section) const {
  if (section.dropped < kCompactableUnits || section.dropped * 2 < section.made.Size()) return;
  IniLineBuffer kept(section.made.Size() - section.dropped);
  for (std::vector<QStringView>* lines : {&section.lines, &section.trailer})
    for (QStringView& line : *lines)
      if (!ViewsFileText(line)) line = kept.Keep(line);
  section.made = std::move(kept);
  section.dropped = 0;
}

bool IniDocument::ViewsFileText(QStringView line) const {
  const std::less<const QChar*> before;
  return !before(line.data(), text_.constData()) &&
         before(line.data(), text_.constData() + text_.size());
}

IniDocument::Section& IniDocument::AppendSection(const QString& name) {
  QString header = FormatIniSectionLine(name);
  const QStringView parsedName = ParseIniLine(header).name;
  Section& section = AppendParsedSection(std::move(header), parsedName);
  if (IniName::SameFolded(parsedName, erasedName_)) {
    section.lines.reserve(static_cast<std::size_t>(erasedLines_));
    section.made = IniLineBuffer(erasedUnits_);
    section.pending.reserve(static_cast<std::size_t>(erasedLines_));
  }
  return section;
}

IniDocument::Section& IniDocument::AppendParsedSection(QString header, QStringView name) {
  lastSections_ = nullptr;
  // The name views the header's text, which moving the string keeps where it is.
  Section& section = sections_.emplace_back();
  section.header = std::move(header);
  sectionsByName_[IniName(name)].push_back(std::prev(sections_.end()));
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

QByteArray IniDocument::Encoded() {
  qsizetype units = 0;
  for (Section& section : sections_) {
    if (!section.pending.empty()) KeysOf(section);
    units += section.header.isEmpty() ? 0 : section.header.size() + 1;
    for (const QStringView line : section.lines) units += line.size() + 1;
    for (const QStringView line : section.trailer) units += line.size() + 1;
  }
  IniTextEncoder encoder(units);
  for (const Section& section : sections_) {
    if (!section.header.isEmpty()) encoder.AppendLine(section.header);
    for (const QStringView line : section.lines) encoder.AppendLine(line);
    for (const QStringView line : section.trailer) encoder.AppendLine(line);
  }
  return encoder.Finish();
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const auto* sections = SectionsNamed(section);
  if (!sections) return std::nullopt;
  for (const SectionList::iterator& found : *sections) {
    const std::optional<KeyLine> line = LineOf(*found, key);
    if (line) return line->parsed.value.toString();
  }
  return std::nullopt;
}

void IniDocument::ForEachKey(
    const QString& section,
    const std::function<void(QStringView key, QStringView value)>& visit) const {
  const auto* sections = SectionsNamed(section);
  if (!sections) return;
  for (const SectionList::iterator& found : *sections) {
    if (!found->pending.empty()) KeysOf(*found);
    for (const QStringView line : found->lines) {
      const IniLine parsed = ParseIniLine(line);
      if (parsed.kind == IniLine::Kind::Key) visit(parsed.name, parsed.value);
    }
  }
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  const auto* sections = SectionsNamed(section);
  Section& first = sections ? *sections->front() : AppendSection(section);
  // A key that only a later section of the name has gets its value there.
  if (sections && sections->size() > 1 && !LineOf(first, key)) {
    for (auto later = std::next(sections->begin()); later != sections->end(); ++later) {
      const std::optional<KeyLine> line = LineOf(**later, key);
      if (!line) continue;
      ReplaceValue(**later, line->index, value, {});
      return;
    }
  }
  PutKey(first, key, value);
}

void IniDocument::EraseSection(const QString& section) {
  const auto found = sectionsByName_.find(IniName(section));
  if (found == sectionsByName_.end()) return;
  lastSections_ = nullptr;
  const std::vector<SectionList::iterator> erased = std::move(found.value());
  // The name in the index views a header, so it goes before the sections do.
  sectionsByName_.erase(found);
  erasedName_ = section;
  erasedLines_ = 0;
  erasedUnits_ = 0;
  for (const SectionList::iterator& gone : erased) {
    erasedLines_ += static_cast<qsizetype>(gone->lines.size());
    for (const QStringView line : gone->lines) erasedUnits_ += line.size();
    sections_.erase(gone);
  }
}
