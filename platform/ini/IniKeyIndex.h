#pragma once

// The index of a section's keys: each name's first line. It is ours rather than a QHash
// because a section of a long channel list holds 200,000 keys, and QHash's nodes (the name's
// view, its hash and the line: 32 bytes, plus the span's offsets) made the index outgrow the
// processor's caches: with 100,000 channels its inserts and rehashes took a third of a save,
// and ten times the channels took 15 times as long. Here a slot is 8 bytes (the low half of
// the name's hash and the line), probed in place; the names stay in the lines, so an index
// that only grows or misses never reads a name's text.

#include <QStringView>
#include <cstdint>
#include <vector>

#include "IniName.h"

class IniKeyIndex {
 public:
  static constexpr qsizetype kNone = -1;

  qsizetype Size() const { return size_; }
  // Room for `keys` keys without growing.
  void Reserve(qsizetype keys);

  // The line of the name, or kNone. `nameOf(line)` gives the key name of an indexed line.
  template <typename NameOf>
  qsizetype Find(const IniName& name, const NameOf& nameOf) const;
  // The line the name already has, else `line`, which it then gets.
  template <typename NameOf>
  qsizetype FindOrInsert(const IniName& name, qsizetype line, const NameOf& nameOf);

  // A name to insert in bulk: the low half of its hash and its line.
  struct Entry {
    std::uint32_t hash;
    std::uint32_t line;
  };
  // Inserts the entries, given in line order, as FindOrInsert would one by one; a name that
  // has a line already is reported as duplicate(its line, entry's line) instead. In the
  // order of their slots, so that a large batch walks the slots instead of jumping about.
  template <typename NameOf, typename Duplicate>
  void InsertAll(std::vector<Entry> entries, const NameOf& nameOf, const Duplicate& duplicate);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    // The line + 1, so that 0 marks a free slot.
    std::uint32_t lineAfter = 0;
  };

  // The slot of the name with the hash, or the free slot where it would go; `text()` gives
  // the name, asked for only when a slot's hash is the same.
  template <typename NameOf, typename Text>
  Slot& SlotOf(std::uint32_t hash, const Text& text, const NameOf& nameOf) const;
  // The entries sorted by their slots, those of one slot in line order.
  void SortBySlot(std::vector<Entry>& entries) const;
  void Grow(qsizetype capacity);
  // Makes room for one more name.
  void MakeRoom();

  mutable std::vector<Slot> slots_;
  qsizetype size_ = 0;
};

template <typename NameOf, typename Text>
IniKeyIndex::Slot& IniKeyIndex::SlotOf(std::uint32_t hash, const Text& text,
                                       const NameOf& nameOf) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.lineAfter == 0) return slot;
    if (slot.hash == hash && IniName::SameFolded(nameOf(slot.lineAfter - 1), text())) return slot;
  }
}

template <typename NameOf>
qsizetype IniKeyIndex::Find(const IniName& name, const NameOf& nameOf) const {
  if (size_ == 0) return kNone;
  const Slot& slot = SlotOf(
      static_cast<std::uint32_t>(name.Hash()), [&] { return name.Text(); }, nameOf);
  return slot.lineAfter == 0 ? kNone : static_cast<qsizetype>(slot.lineAfter) - 1;
}

template <typename NameOf>
qsizetype IniKeyIndex::FindOrInsert(const IniName& name, qsizetype line, const NameOf& nameOf) {
  MakeRoom();
  const auto hash = static_cast<std::uint32_t>(name.Hash());
  Slot& slot = SlotOf(
      hash, [&] { return name.Text(); }, nameOf);
  if (slot.lineAfter != 0) return static_cast<qsizetype>(slot.lineAfter) - 1;
  slot = {hash, static_cast<std::uint32_t>(line + 1)};
  ++size_;
  return line;
}

template <typename NameOf, typename Duplicate>
void IniKeyIndex::InsertAll(std::vector<Entry> entries, const NameOf& nameOf,
                            const Duplicate& duplicate) {
  Reserve(size_ + static_cast<qsizetype>(entries.size()));
  SortBySlot(entries);
  for (const Entry& entry : entries) {
    Slot& slot = SlotOf(
        entry.hash, [&] { return nameOf(entry.line); }, nameOf);
    if (slot.lineAfter != 0) {
      duplicate(static_cast<qsizetype>(slot.lineAfter) - 1, static_cast<qsizetype>(entry.line));
      continue;
    }
    slot = {entry.hash, entry.line + 1};
    ++size_;
  }
}
