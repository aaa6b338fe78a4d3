#include "IniDocument.h"

#include <QStringEncoder>
#include <algorithm>
#include <iterator>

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

// A string that views the text instead of holding a copy.
QString Viewing(QStringView text) { return QString::fromRawData(text.data(), text.size()); }

IniName NameIn(const QString& line) { return IniName(ParseIniLine(line).name); }

}  // namespace

IniDocument::IniDocument(QString text) : text_(std::move(text)) {
  ForEachLine(text_, [this](QStringView line) { AppendLine(Viewing(line)); });
}

void IniDocument::AppendLine(QString line) {
  const IniLine parsed = ParseIniLine(line);
  if (parsed.kind == IniLine::Kind::Section) {
    AppendSection(std::move(line));
    return;
  }
  Section& section = sections_.back();
  if (parsed.kind != IniLine::Kind::Key) {
    section.trailer.push_back(std::move(line));
    return;
  }
  std::move(section.trailer.begin(), section.trailer.end(), std::back_inserter(section.lines));
  section.trailer.clear();
  section.lines.push_back(std::move(line));
}

IniDocument::Section& IniDocument::AppendSection(QString header) {
  Section& section = sections_.emplace_back();
  section.header = std::move(header);
  sectionsByName_[NameIn(section.header)].push_back(sections_.size() - 1);
  return section;
}

IniDocument::KeyIndex& IniDocument::KeysOf(const Section& section) {
  if (section.keys) return *section.keys;
  KeyIndex& keys = section.keys.emplace();
  keys.reserve(static_cast<qsizetype>(section.lines.size()));
  for (std::size_t index = 0; index < section.lines.size(); ++index) {
    const IniLine parsed = ParseIniLine(section.lines[index]);
    if (parsed.kind != IniLine::Kind::Key) continue;
    const IniName name(parsed.name);
    // A key seen before keeps its first line.
    if (!keys.contains(name)) keys.insert(name, index);
  }
  return keys;
}

void IniDocument::PutKey(Section& section, const IniName& key, const QString& value) {
  KeyIndex& keys = KeysOf(section);
  QString made = FormatIniKeyLine(key.Text(), value);
  // A new line starts with the key, and the index views it there: the line's text stays
  // where it is when the line moves into the list.
  std::optional<std::size_t>& line = keys[key.In(QStringView(made).first(key.Text().size()))];
  if (!line) {
    line = section.lines.size();
    section.lines.push_back(std::move(made));
    return;
  }
  // The line keeps the key as the file spells it. The index's key may view the old line, so it
  // is made again from the new one.
  const std::size_t index = *line;
  const auto old = keys.find(key);
  QString replaced = FormatIniKeyLine(old.key().Text(), value);
  keys.erase(old);
  section.lines[index] = std::move(replaced);
  keys.insert(NameIn(section.lines[index]), index);
}

const std::vector<std::size_t>* IniDocument::SectionsNamed(const QString& name) const {
  const auto found = sectionsByName_.constFind(IniName(name));
  return found == sectionsByName_.cend() ? nullptr : &found.value();
}

void IniDocument::IndexSections() {
  sectionsByName_.clear();
  for (std::size_t index = 1; index < sections_.size(); ++index)
    sectionsByName_[NameIn(sections_[index].header)].push_back(index);
}

void IniDocument::Encode(const std::function<void(QByteArrayView bytes)>& write) const {
  // The bytes go out through one buffer, so that a large file is never whole in memory as
  // bytes beside its lines.
  constexpr qsizetype kBufferBytes = qsizetype{256} << 10;
  QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  QByteArray buffer;
  qsizetype used = 0;
  const auto flush = [&] {
    if (used > 0) write(QByteArrayView(buffer.constData(), used));
    used = 0;
  };
  const auto append = [&](const QString& line) {
    const qsizetype most = utf8.requiredSpace(line.size()) + 1;
    if (used + most > buffer.size()) {
      flush();
      buffer.resize(std::max(kBufferBytes, most));
    }
    char* end = utf8.appendToBuffer(buffer.data() + used, line);
    *end++ = '\n';
    used = end - buffer.constData();
  };
  for (const Section& section : sections_) {
    if (!section.header.isEmpty()) append(section.header);
    std::for_each(section.lines.begin(), section.lines.end(), append);
    std::for_each(section.trailer.begin(), section.trailer.end(), append);
  }
  flush();
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const std::vector<std::size_t>* named = SectionsNamed(section);
  if (!named) return std::nullopt;
  for (const std::size_t index : *named) {
    const Section& found = sections_[index];
    const auto line = KeysOf(found).constFind(IniName(key));
    if (line != KeysOf(found).cend()) return ParseIniLine(found.lines[**line]).value.toString();
  }
  return std::nullopt;
}

void IniDocument::ForEachKey(
    const QString& section,
    const std::function<void(QStringView key, QStringView value)>& visit) const {
  const std::vector<std::size_t>* named = SectionsNamed(section);
  if (!named) return;
  for (const std::size_t index : *named) {
    for (const QString& line : sections_[index].lines) {
      const IniLine parsed = ParseIniLine(line);
      if (parsed.kind == IniLine::Kind::Key) visit(parsed.name, parsed.value);
    }
  }
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  const std::vector<std::size_t>* named = SectionsNamed(section);
  const IniName name(key);
  if (!named) {
    PutKey(AppendSection(FormatIniSectionLine(section)), name, value);
    return;
  }
  Section& first = sections_[named->front()];
  // A key that only a later section of the name has gets its value there.
  if (named->size() > 1 && !KeysOf(first).contains(name)) {
    for (auto later = std::next(named->begin()); later != named->end(); ++later) {
      Section& found = sections_[*later];
      if (!KeysOf(found).contains(name)) continue;
      PutKey(found, name, value);
      return;
    }
  }
  PutKey(first, name, value);
}

void IniDocument::EraseSection(const QString& section) {
  const IniName name(section);
  if (!sectionsByName_.contains(name)) return;
  std::erase_if(sections_, [&](const Section& candidate) {
    return !candidate.header.isEmpty() && NameIn(candidate.header) == name;
  });
  IndexSections();
}

void IniDocument::ReplaceSection(const QString& section, std::vector<QString> keyLines) {
  EraseSection(section);
  if (keyLines.empty()) return;
  AppendSection(FormatIniSectionLine(section)).lines = std::move(keyLines);
}
