#pragma once

#include <QString>
#include <QStringView>

class IniLineBuffer;

// How the store reads one line of an INI file and writes the lines it makes.
struct IniLine {
  enum class Kind { Other, Section, Key };

  Kind kind = Kind::Other;
  // The section's name or the key, blanks at its ends trimmed.
  QStringView name;
  // A key's value: blanks at its ends trimmed, then one pair of enclosing quotes removed.
  QStringView value;
};

// Comments (";" or "#"), blank lines and lines without "=" are of kind Other.
IniLine ParseIniLine(QStringView line);

QString FormatIniSectionLine(const QString& name);
// Made in the buffer. Writes the value so that ParseIniLine gives it back whole, on one line.
QStringView FormatIniKeyLine(QStringView key, QStringView value, IniLineBuffer& buffer);
// Whether ParseIniLine gives the key back as the name of the line FormatIniKeyLine makes of it,
// at its start.
bool IsPlainIniKey(QStringView key);
