#include "IniLineBuffer.h"

#include <algorithm>

namespace {

constexpr qsizetype kSmallestBlock = 256;
// Blocks double up to this size, so that a large section wastes little of its last one.
constexpr qsizetype kLargestBlock = qsizetype{1} << 20;

}  // namespace

IniLineBuffer::IniLineBuffer(qsizetype units) : nextBlock_(std::max(units, kSmallestBlock)) {}

QChar* IniLineBuffer::Allocate(qsizetype size) {
  if (size > left_) {
    const qsizetype block = std::max(nextBlock_, size);
    blocks_.push_back(std::make_unique_for_overwrite<QChar[]>(static_cast<std::size_t>(block)));
    free_ = blocks_.back().get();
    left_ = block;
    nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
  }
  QChar* const start = free_;
  free_ += size;
  left_ -= size;
  size_ += size;
  return start;
}

QStringView IniLineBuffer::Keep(QStringView text) {
  QChar* const start = Allocate(text.size());
  std::copy(text.begin(), text.end(), start);
  return {start, text.size()};
}
