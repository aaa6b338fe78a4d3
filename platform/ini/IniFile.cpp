#include "IniFile.h"

#include <utility>

#include "IniDocument.h"
#include "IniStorage.h"
#include "IniText.h"

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() = default;

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const std::optional<QString> value = Document().Value(section, key);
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

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  Change([&](IniDocument& document) { document.SetValue(section, key, value); });
}

void TIniFile::EraseSection(const QString& section) {
  Change([&](IniDocument& document) { document.EraseSection(section); });
}

void TIniFile::BeginUpdate() {
  if (updating_) return;
  updating_ = true;
  pending_ = DocumentToChange();
}

void TIniFile::UpdateFile() {
  if (!updating_) return;
  updating_ = false;
  Commit();
}

const IniDocument& TIniFile::Document() const {
  if (updating_ && pending_) return *pending_;
  if (!document_) {
    documentBytes_ = ReadIniFile(fileName_).value_or(QByteArray());
    document_ = std::make_unique<IniDocument>(DecodeIniText(documentBytes_));
  }
  return *document_;
}

std::unique_ptr<IniDocument> TIniFile::DocumentToChange() {
  std::optional<QByteArray> bytes = ReadIniFile(fileName_);
  if (!bytes) return nullptr;
  // A failed commit leaves no document, so the next read takes the file from disk again.
  if (document_ && *bytes == documentBytes_) return std::move(document_);
  return std::make_unique<IniDocument>(DecodeIniText(*bytes));
}

template <typename Edit>
void TIniFile::Change(Edit edit) {
  if (!updating_) pending_ = DocumentToChange();
  // An unreadable file is not edited; the commit refuses to replace it.
  if (pending_) edit(*pending_);
  if (!updating_) Commit();
}

void TIniFile::Commit() {
  std::unique_ptr<IniDocument> next = std::exchange(pending_, nullptr);
  if (!next) ThrowUnableToWrite(fileName_);
  QByteArray bytes = next->Encoded();
  ReplaceIniFile(fileName_, bytes);
  document_ = std::move(next);
  documentBytes_ = std::move(bytes);
}
