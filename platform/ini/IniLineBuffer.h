#pragma once

// The text of the lines a section gains, kept in a few large blocks instead of a string
// each: a save of 100,000 channels makes 200,000 lines, and their allocations and the frees
// of the save before took a fifth of its time.

#include <QChar>
#include <QStringView>
#include <memory>
#include <vector>

class IniLineBuffer {
 public:
  // The first block holds `units` UTF-16 units.
  explicit IniLineBuffer(qsizetype units = 0);

  // Room for `size` units that stays where it is for the life of the buffer.
  QChar* Allocate(qsizetype size);
  QStringView Keep(QStringView text);
  // The units handed out.
  qsizetype Size() const { return size_; }

 private:
  std::vector<std::unique_ptr<QChar[]>> blocks_;
  QChar* free_ = nullptr;
  qsizetype left_ = 0;
  qsizetype nextBlock_;
  qsizetype size_ = 0;
};
