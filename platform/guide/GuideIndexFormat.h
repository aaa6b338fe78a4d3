#pragma once

// The layout of the guide's index file, shared by its writer and its reader. The file holds
// the programmes' texts first, as they were read, then the table of channels, then one fixed
// record per programme, each channel's in order of start, and last a footer that says where
// each part begins. Numbers are in the machine's own order: the file is a cache of this
// machine's, rebuilt whenever it is not as expected.

#include <array>
#include <cstdint>

namespace guide_index {

constexpr std::array<char, 8> kMagic{'E', 'F', 'I', 'R', 'G', 'D', 'X', '1'};

struct Record {
  std::int64_t start;
  std::int64_t stop;
  std::uint64_t text;  // where the title begins; the description follows it
  std::uint32_t titleSize;
  std::uint32_t descriptionSize;
};

// The channel table: a count, then for each channel its id and its folded display names, each
// a size and the bytes, then the number of its first record and its number of records (all
// std::uint32_t but the bytes).
struct Footer {
  std::int64_t builtAt;  // seconds since 1970 UTC
  std::uint64_t channels;
  std::uint64_t records;
  std::uint64_t recordCount;
  std::array<char, 8> magic;
};

}  // namespace guide_index
