#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

// The INI file on disk.

// The most of a file that is read: millions of channels fit in far less.
inline constexpr qint64 kMaxIniFileBytes = qint64{256} << 20;

// The bytes of the file: empty when it does not exist, nothing when it exists but cannot be
// read whole, since replacing it then would lose what it holds. Only a regular file of at most
// kMaxIniFileBytes is read; a FIFO, a device, a socket or a folder is refused without waiting.
// Throws std::bad_alloc when its bytes do not fit in memory.
std::optional<QByteArray> ReadIniFile(const QString& path);

// Takes the bytes of the new file, a piece at a time.
using IniBytesWriter = std::function<void(QByteArrayView bytes)>;

// Writes the bytes that `writeBytes` gives beside the file, flushes them to disk and renames
// them over the file, so that a failure or a kill at any moment leaves the old file or the new
// one whole. Throws EIniFileException("Unable to write to <full path>"), leaving the old file
// as it was.
void ReplaceIniFile(const QString& path,
                    const std::function<void(const IniBytesWriter& write)>& writeBytes);

[[noreturn]] void ThrowUnableToRead(const QString& path);
[[noreturn]] void ThrowUnableToWrite(const QString& path);
