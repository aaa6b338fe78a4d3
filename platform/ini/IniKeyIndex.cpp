#include "IniKeyIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace {

// At most half the slots are taken, so that a probe ends after a slot or two.
qsizetype SlotsFor(qsizetype keys) {
  return static_cast<qsizetype>(std::bit_ceil(static_cast<std::size_t>(keys) * 2));
}

}  // namespace

void IniKeyIndex::Reserve(qsizetype keys) {
  if (SlotsFor(keys) > static_cast<qsizetype>(slots_.size())) Grow(SlotsFor(keys));
}

void IniKeyIndex::MakeRoom() {
  if ((size_ + 1) * 2 > static_cast<qsizetype>(slots_.size()))
    Grow(SlotsFor(std::max<qsizetype>(size_ + 1, 8)));
}

// The slots keep the hash, so moving them reads no name.
void IniKeyIndex::Grow(qsizetype capacity) {
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(static_cast<std::size_t>(capacity)));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.lineAfter == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].lineAfter != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

// A stable radix sort by the top 16 bits of the slot number, in two passes of 8 bits: enough
// that neighbouring entries land within a few slots of each other.
void IniKeyIndex::SortBySlot(std::vector<Entry>& entries) const {
  const int bits = std::countr_zero(slots_.size());
  const int shift = std::max(bits - 16, 0);
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  std::vector<Entry> sorted(entries.size());
  for (const int pass : {0, 8}) {
    std::array<std::size_t, 257> starts{};
    const auto digit = [&](const Entry& entry) {
      return ((entry.hash & mask) >> (shift + pass)) & 0xFF;
    };
    for (const Entry& entry : entries) ++starts[digit(entry) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    for (const Entry& entry : entries) sorted[starts[digit(entry)]++] = entry;
    entries.swap(sorted);
  }
}
