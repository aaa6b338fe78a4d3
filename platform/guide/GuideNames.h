#pragma once

// How a channel's name is compared with the display names of a guide: case, spacing and a
// trailing quality word (HD, FHD, UHD, 4K) do not count, so "Первый канал HD" is "первый
// канал" and "первый  КАНАЛ".

#include <QString>
#include <string>

// The name in the form compared, UTF-8.
std::string FoldedGuideName(const QString& name);
std::string FoldedGuideName(const std::string& utf8Name);
