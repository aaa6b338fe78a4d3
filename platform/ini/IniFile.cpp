/*
 * Reads, edits and rewrites an INI file as one parsed document. Reads use a cached copy, loaded on
 * first need, or the pending copy while an update is open. Writes pass through Change, which edits
 * the pending copy, and Commit, which puts it on disk and then makes it the cached one. Once
 * unreadable_ is set, loads give null without touching the disk.
 */
#include "IniFile.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "IniDocument.h"
#include "IniLine.h"
#include "IniStorage.h"
#include "platform/text/TextDecoding.h"

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

// Defaulted here because unique_ptr needs IniDocument complete to delete it, and the header only
// declares it.
TIniFile::~TIniFile() = default;

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const std::optional<QString> value = Document().Value(section, key);
  // A value that does not parse gives the default just as a missing key does; "$1F" gives 31.
  return value ? ParseIniInteger(*value, defaultValue) : defaultValue;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  return Document().Value(section, key).value_or(defaultValue);
}

void TIniFile::ForEachKey(
    const QString& section,
    const std::function<void(QStringView key, QStringView value)>& visit) const {
  Document().ForEachKey(section, visit);
}

void TIniFile::ReadInto(const std::function<void()>& read) const {
  try {
    read();
  } catch (const std::bad_alloc&) {
    unreadable_ = true;
    document_.reset();
    ThrowUnableToRead(fileName_);
  }
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (!IsIniSectionName(section) || !IsIniKeyName(key)) ThrowUnableToWrite(fileName_);
  Change([&](IniDocument& document) { document.SetValue(section, key, value); });
}

void TIniFile::EraseSection(const QString& section) {
  Change([&](IniDocument& document) { document.EraseSection(section); });
}

void TIniFile::WriteSection(const QString& section,
                            const std::function<void(const KeyWriter& write)>& writeKeys) {
  if (!IsIniSectionName(section)) ThrowUnableToWrite(fileName_);
  std::vector<QString> lines;
  writeKeys([&](QStringView key, QStringView value) {
    if (!IsIniKeyName(key)) ThrowUnableToWrite(fileName_);
    lines.push_back(FormatIniKeyLine(key, value));
  });
  // The lines are complete before Change runs, so a throw from writeKeys leaves the document
  // untouched. Change calls the edit at most once, which is why the lines can be moved.
  Change([&](IniDocument& document) { document.ReplaceSection(section, std::move(lines)); });
}

void TIniFile::BeginUpdate() {
  // Updates do not nest: a second call keeps the writes collected so far, and the first UpdateFile
  // commits them all.
  if (updating_) return;
  updating_ = true;
  pending_ = DocumentOnDisk();
}

void TIniFile::UpdateFile() {
  if (!updating_) return;
  // Cleared first, so that a throwing Commit still ends the update.
  updating_ = false;
  Commit();
}

const IniDocument& TIniFile::Document() const {
  if (updating_ && pending_) return *pending_;
  if (!document_) document_ = DocumentOnDisk();
  if (!document_) ThrowUnableToRead(fileName_);
  return *document_;
}

std::unique_ptr<IniDocument> TIniFile::DocumentOnDisk() const {
  if (unreadable_) return nullptr;
  try {
    const std::optional<QByteArray> bytes = ReadIniFile(fileName_);
    // A missing file arrives as empty bytes, not as nothing, so it gives a document and a write
    // can create the file.
    if (bytes) return std::make_unique<IniDocument>(DecodeText(*bytes));
  } catch (const std::bad_alloc&) {
    // What was taken for the file is free again; the file is one that cannot be read.
  }
  unreadable_ = true;
  return nullptr;
}

template <typename Edit>
void TIniFile::Change(Edit edit) {
  // Starts from a fresh load instead of document_, so that changes other programs made to the file
  // since are kept.
  if (!updating_) pending_ = DocumentOnDisk();
  // An unreadable file is not edited; the commit refuses to replace it.
  if (pending_) edit(*pending_);
  if (!updating_) Commit();
}

void TIniFile::Commit() {
  std::unique_ptr<IniDocument> next = std::exchange(pending_, nullptr);
  if (!next) ThrowUnableToWrite(fileName_);
  ReplaceIniFile(fileName_, [&next](const IniBytesWriter& write) { next->Encode(write); });
  // Reached only once the file is replaced; after a failure reads keep the earlier copy.
  document_ = std::move(next);
}
