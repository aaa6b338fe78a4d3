#pragma once

#include <QString>
#include <QStringView>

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
// Writes the value so that ParseIniLine gives it back whole, on one line.
QString FormatIniKeyLine(QStringView key, QStringView value);

// Whether the line made of the name reads back as that very name. Any other name (an "=" in a
// key, a "]" in a section, blanks at the ends, a line break) would turn into another one in the
// file, so the store does not write it.
bool IsIniKeyName(QStringView key);
bool IsIniSectionName(QStringView section);
