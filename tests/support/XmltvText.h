#pragma once

// XMLTV guides for tests and benchmarks, written as a grabber writes them: channels first,
// then their programmes, times with their zone. Large guides go to a device piece by piece.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

class XmltvText {
 public:
  // Written to `device` whenever more than a megabyte is held, or kept until Take when null.
  explicit XmltvText(QIODevice* device = nullptr);

  void Channel(const QString& id, const QString& displayName);
  // `start` and `stop` in seconds since 1970 UTC, written in the zone `offsetMinutes` east of
  // UTC; a stop of 0 is left out, and so is an empty description.
  void Programme(const QString& channel, std::int64_t start, std::int64_t stop,
                 const QString& title, const QString& description = {}, int offsetMinutes = 180);
  // Ends the guide; what is held, for a text kept in memory.
  QByteArray Take();

 private:
  void Flush(bool always);

  QIODevice* device_;
  QByteArray text_;
};

// The bytes gzip-compressed, as a .gz file holds them.
QByteArray Gzipped(const QByteArray& bytes);
