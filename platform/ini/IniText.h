#pragma once

#include <QByteArray>
#include <QString>

// The text encodings of config.ini. Files are written as UTF-8 without a byte order mark;
// reading also takes UTF-8 with a mark, UTF-16 (either byte order, with a mark or without)
// and, for a file that is not valid UTF-8, Windows-1251 (files written on Russian-language
// Windows).
QString DecodeIniText(const QByteArray& bytes);
