/*
 * Reads and writes test files in one call; a file that cannot be opened reads as empty bytes, but
 * throws when written.
 */
#include "TestFiles.h"

#include <QFile>

QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write test file " + path.toStdString());
}
