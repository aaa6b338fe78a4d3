#pragma once

// Telling an XMLTV guide by its content, plain or gzip: its first element is <tv>.

#include <string>

// How much of the start is looked at.
constexpr std::size_t kGuideHeadBytes = 4096;

// Whether the first bytes of a file or a response, as they come (gzip or not), start a guide.
bool StartsAsGuide(const std::string& head);

// Whether the file at `path` (UTF-8) holds a guide.
bool FileHoldsGuide(const std::string& path);
