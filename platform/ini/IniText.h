#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// The text encodings of config.ini. Files are written as UTF-8 without a byte order mark;
// reading also takes UTF-8 with a mark, UTF-16LE with a mark and, for a file that is not
// valid UTF-8, Windows-1251 (files written on Russian-language Windows).
QString DecodeIniText(const QByteArray& bytes);

// Encodes lines straight into the file's bytes, each followed by LF, with no text of the
// whole file in between.
class IniTextEncoder {
 public:
  // Room for lines of `units` UTF-16 units in all, their line ends included.
  explicit IniTextEncoder(qsizetype units);

  void AppendLine(QStringView line);
  QByteArray Finish();

 private:
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
  QByteArray bytes_;
  char* end_;
};
