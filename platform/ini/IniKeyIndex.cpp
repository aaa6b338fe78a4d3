#include "IniKeyIndex.h"

#include <algorithm>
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
