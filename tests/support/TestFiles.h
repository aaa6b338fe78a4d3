#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The bytes of a file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
// Writes a file whole, or throws.
void WriteWholeFile(const QString& path, const QByteArray& bytes);
