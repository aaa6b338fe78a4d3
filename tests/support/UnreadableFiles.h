#pragma once

// The kinds of config.ini that are there but cannot be read whole, for tables of cases.

#include <QString>
#include <functional>
#include <ostream>
#include <vector>

struct UnreadableFile {
  const char* name;
  // Makes a file of this kind at `path`.
  std::function<void(const QString& path)> make;
};

void PrintTo(const UnreadableFile& file, std::ostream* out);

const std::vector<UnreadableFile>& UnreadableFiles();
