#pragma once

#include <QString>
#include <QStringList>

#include "platform/ini/IniFile.h"

// The key of every key line of the section, in file order.
inline QStringList KeyLines(const TIniFile& ini, const QString& section) {
  QStringList keys;
  ini.ForEachKey(section, [&](QStringView key, QStringView) { keys.append(key.toString()); });
  return keys;
}
