#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The INI file on disk.

// The bytes of the file: empty when it does not exist, nothing when it exists but cannot
// be read (a folder, no read permission), since replacing it then would lose what it holds.
std::optional<QByteArray> ReadIniFile(const QString& path);

// Writes the bytes beside the file, flushes them to disk and renames them over the file, so
// that a failure or a kill at any moment leaves the old file or the new one whole. Throws
// EIniFileException("Unable to write to <full path>"), leaving the old file as it was.
void ReplaceIniFile(const QString& path, const QByteArray& bytes);

[[noreturn]] void ThrowUnableToWrite(const QString& path);
