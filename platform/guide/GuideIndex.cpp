/*
 * Maps a guide index file, checks its footer and walks the channel table once, then answers
 * lookups from the mapped bytes. Open runs Read, which fills the list of channels and two hash
 * maps from a guide id or a folded name to a position in that list. That position is the handle
 * the other methods take: ChannelFor finds it, ProgrammeAt turns it and a time into a programme
 * number, and Programme turns the two into times and texts.
 */
#include "platform/guide/GuideIndex.h"

#include <algorithm>
#include <cstring>

#include "platform/guide/GuideNames.h"

namespace {

// Reads the channel table's numbers and texts within the file's bounds.
class TableReader {
 public:
  // `at` must not lie past `end`, or the unsigned remainder below would wrap; Read checks the
  // footer's offsets before it builds a reader.
  TableReader(const uchar* bytes, std::uint64_t at, std::uint64_t end)
      : bytes_(bytes), at_(at), end_(end) {}

  std::optional<std::uint32_t> Number() {
    if (end_ - at_ < sizeof(std::uint32_t)) return std::nullopt;
    std::uint32_t value = 0;
    // Texts of any length precede the numbers, so a number may be unaligned and is copied out
    // rather than read through a cast pointer.
    std::memcpy(&value, bytes_ + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }

  std::optional<std::string> Text() {
    const std::optional<std::uint32_t> size = Number();
    // The length is held against the bytes left before the string is made, so a wrong one neither
    // reads past the table nor allocates for it.
    if (!size || end_ - at_ < *size) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_ + at_), *size);
    at_ += *size;
    return text;
  }

 private:
  const uchar* bytes_;
  std::uint64_t at_;
  std::uint64_t end_;
};

}  // namespace

std::unique_ptr<GuideIndex> GuideIndex::Open(const QString& path) {
  std::unique_ptr<GuideIndex> index(new GuideIndex);
  index->file_.setFileName(path);
  if (!index->file_.open(QIODevice::ReadOnly) || !index->Read()) return nullptr;
  return index;
}

bool GuideIndex::Read() {
  size_ = static_cast<std::uint64_t>(file_.size());
  // Without this check the subtraction that finds the footer would wrap on a short file.
  if (size_ < sizeof(guide_index::Footer) + guide_index::kMagic.size()) return false;
  bytes_ = file_.map(0, file_.size());
  if (bytes_ == nullptr) return false;
  guide_index::Footer footer{};
  const std::uint64_t footerAt = size_ - sizeof footer;
  std::memcpy(&footer, bytes_ + footerAt, sizeof footer);
  // The order of the tests matters: the subtractions hold only once `records` is known not to pass
  // the footer. A record takes 32 bytes, so an area of 80 bytes divides to 2 but leaves 16 over
  // and is refused.
  if (footer.magic != guide_index::kMagic ||
      std::memcmp(bytes_, guide_index::kMagic.data(), guide_index::kMagic.size()) != 0 ||
      footer.channels > footer.records || footer.records > footerAt ||
      footer.recordCount != (footerAt - footer.records) / sizeof(guide_index::Record) ||
      (footerAt - footer.records) % sizeof(guide_index::Record) != 0)
    return false;
  builtAt_ = footer.builtAt;
  records_ = footer.records;
  recordCount_ = footer.recordCount;
  TableReader table(bytes_, footer.channels, footer.records);
  const std::optional<std::uint32_t> count = table.Number();
  // A channel takes several bytes of the table, so a count beyond this bound cannot be true;
  // testing it first limits what reserve may ask for.
  if (!count || *count > recordCount_ + (footer.records - footer.channels)) return false;
  channels_.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::string> id = table.Text();
    const std::optional<std::uint32_t> names = table.Number();
    if (!id || !names) return false;
    const int channel = static_cast<int>(i);
    // For a repeated id, or a name shared by several channels, the first channel in the table
    // stays.
    byId_.try_emplace(*id, channel);
    for (std::uint32_t n = 0; n < *names; ++n) {
      const std::optional<std::string> name = table.Text();
      if (!name) return false;
      byName_.try_emplace(*name, channel);
    }
    const std::optional<std::uint32_t> first = table.Number();
    const std::optional<std::uint32_t> programmes = table.Number();
    // The sum is made in 64 bits so that it cannot wrap. This check is what keeps RecordOf within
    // the record area.
    if (!first || !programmes || std::uint64_t{*first} + *programmes > recordCount_) return false;
    channels_.push_back({*first, *programmes});
  }
  return true;
}

std::optional<int> GuideIndex::ChannelFor(const QString& guideId,
                                          const std::vector<QString>& names) const {
  if (!guideId.isEmpty()) {
    const auto found = byId_.find(guideId.toStdString());
    // An id the guide lacks is no failure: the names are tried next, in the caller's order.
    if (found != byId_.end()) return found->second;
  }
  for (const QString& name : names) {
    if (name.isEmpty()) continue;
    const auto found = byName_.find(FoldedGuideName(name));
    if (found != byName_.end()) return found->second;
  }
  return std::nullopt;
}

int GuideIndex::ProgrammeCount(int channel) const {
  return static_cast<int>(channels_[static_cast<std::size_t>(channel)].count);
}

// `channel` must come from ChannelFor and `number` be below ProgrammeCount; neither is checked
// here. With a first record of 10, number 2 is read 12 * 32 = 384 bytes after the start of the
// records.
guide_index::Record GuideIndex::RecordOf(int channel, int number) const {
  guide_index::Record record{};
  const std::uint64_t at =
      records_ + (std::uint64_t{channels_[static_cast<std::size_t>(channel)].first} +
                  static_cast<std::uint64_t>(number)) *
                     sizeof record;
  std::memcpy(&record, bytes_ + at, sizeof record);
  return record;
}

int GuideIndex::ProgrammeAt(int channel, std::int64_t time) const {
  // The first programme that ends after `time`.
  int low = 0;
  int high = ProgrammeCount(channel);
  // Halving works because the builder leaves a channel's stops in ascending order. With stops 100,
  // 200 and 300, time 200 gives 2: a programme that ends exactly then is already over.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (RecordOf(channel, middle).stop <= time)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

GuideProgramme GuideIndex::Programme(int channel, int number) const {
  const guide_index::Record record = RecordOf(channel, number);
  GuideProgramme programme{record.start, record.stop, {}, {}};
  const std::uint64_t end = record.text + record.titleSize + record.descriptionSize;
  // Texts lie before the records; when a record points beyond that, its times are still returned,
  // with empty texts.
  if (end > records_) return programme;
  const auto* text = reinterpret_cast<const char*>(bytes_ + record.text);
  programme.title = QString::fromUtf8(text, record.titleSize);
  programme.description = QString::fromUtf8(text + record.titleSize, record.descriptionSize);
  return programme;
}
