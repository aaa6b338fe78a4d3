/*
 * Takes channels and programmes from a guide reader, writes the kept texts to the file at once and
 * holds the rest in memory until Finish. Channel and Programme both settle an id through
 * channelOfId_, where -1 marks a channel not kept. written_ counts the bytes sent so far and so
 * supplies the text offsets of the records and the part offsets of the footer. Finish sorts and
 * trims the programmes, writes table, padding, records and footer in that order, and commits. A
 * failed write sets failed_, after which nothing more is written and Finish returns false.
 */
#include "platform/guide/GuideIndexBuilder.h"

#include <algorithm>

#include "platform/guide/GuideNames.h"

namespace {

constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kDaysBack = 1;
constexpr std::int64_t kDaysAhead = 7;

bool Before(const auto& a, const auto& b) {
  return a.channel != b.channel ? a.channel < b.channel : a.record.start < b.record.start;
}

}  // namespace

GuideIndexBuilder::GuideIndexBuilder(const QString& path, GuideWanted wanted, std::int64_t now)
    : file_(path),
      wanted_(std::move(wanted)),
      now_(now),
      windowStart_(now - kDaysBack * kDay),
      windowEnd_(now + kDaysAhead * kDay) {
  // QSaveFile writes to a temporary file, so an index already at the path stays as it is until
  // commit.
  failed_ = !file_.open(QIODevice::WriteOnly);
  Write(guide_index::kMagic.data(), guide_index::kMagic.size());
}

bool GuideIndexBuilder::Wanted(const XmltvChannel& channel) const {
  // A matching id settles it; otherwise one display name is enough, folded first because the
  // wanted names are held folded.
  if (wanted_.ids.contains(channel.id)) return true;
  return std::ranges::any_of(channel.displayNames, [this](const std::string& name) {
    return wanted_.names.contains(FoldedGuideName(name));
  });
}

void GuideIndexBuilder::Channel(const XmltvChannel& channel) {
  if (!Wanted(channel)) {
    // An id that is already kept stays kept, since try_emplace does not overwrite its entry.
    channelOfId_.try_emplace(channel.id, -1);
    return;
  }
  Kept& kept = channels_[Keep(channel.id)];
  // The same id may be described more than once, so new names are added to those it has, without
  // repeats.
  for (const std::string& name : channel.displayNames) {
    std::string folded = FoldedGuideName(name);
    if (!folded.empty() && std::ranges::find(kept.names, folded) == kept.names.end())
      kept.names.push_back(std::move(folded));
  }
}

// Gives the id's position in channels_, adding it when new. An id marked -1 earlier is raised to a
// kept one here, for example when a later description carries a wanted name. The list never
// shrinks, so positions already given out stay valid.
std::uint32_t GuideIndexBuilder::Keep(const std::string& id) {
  auto [place, added] = channelOfId_.try_emplace(id, -1);
  if (place->second < 0) {
    place->second = static_cast<std::int64_t>(channels_.size());
    channels_.push_back({id, {}});
  }
  return static_cast<std::uint32_t>(place->second);
}

std::int64_t GuideIndexBuilder::ChannelOf(const std::string& id) {
  const auto found = channelOfId_.find(id);
  if (found != channelOfId_.end()) return found->second;
  // A programme of a channel the guide did not describe (or not yet) is kept for its id.
  if (wanted_.ids.contains(id)) return Keep(id);
  // The refusal is remembered, so the next programme of this channel needs one lookup.
  channelOfId_.emplace(id, -1);
  return -1;
}

void GuideIndexBuilder::Programme(const XmltvProgramme& programme) {
  // Without a stop, a programme is taken to last a day for the window test alone; its record keeps
  // the 0 for Finish to close.
  const std::int64_t end = programme.stop != 0 ? programme.stop : programme.start + kDay;
  if (end <= windowStart_ || programme.start >= windowEnd_ || failed_) return;
  const std::int64_t channel = ChannelOf(programme.channel);
  if (channel < 0) return;
  // The record must be made before the two writes, while written_ is still the offset where the
  // title will begin.
  pending_.push_back({static_cast<std::uint32_t>(channel),
                      {programme.start, programme.stop, written_,
                       static_cast<std::uint32_t>(programme.title.size()),
                       static_cast<std::uint32_t>(programme.description.size())}});
  Write(programme.title.data(), programme.title.size());
  Write(programme.description.data(), programme.description.size());
}

void GuideIndexBuilder::Write(const void* bytes, std::size_t size) {
  if (failed_ || size == 0) return;
  const auto wrote = file_.write(static_cast<const char*>(bytes), static_cast<qint64>(size));
  failed_ = wrote != static_cast<qint64>(size);
  written_ += size;
}

bool GuideIndexBuilder::Finish() {
  if (failed_) return false;
  // Each channel's programmes by start, the overlaps cut and the open ends closed; beside them
  // the channel of each kept record.
  std::vector<std::uint32_t> ofRecord;
  ofRecord.reserve(pending_.size());
  std::vector<guide_index::Record> records;
  records.reserve(pending_.size());
  // A stable sort leaves equal starts in the order read, which lets the first one read win below.
  std::ranges::stable_sort(pending_,
                           [](const Pending& a, const Pending& b) { return Before(a, b); });
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending& each = pending_[i];
    if (i > 0 && pending_[i - 1].channel == each.channel &&
        pending_[i - 1].record.start == each.record.start)
      continue;
    guide_index::Record record = each.record;
    // Looks past entries with the same start to the next later one. Given A 10:00-11:30, B
    // 10:00-10:30 and C 11:00-12:00 on one channel, A is cut to 11:00 and B is skipped.
    std::size_t next = i + 1;
    while (next < pending_.size() && pending_[next].channel == each.channel &&
           pending_[next].record.start == record.start)
      ++next;
    if (next < pending_.size() && pending_[next].channel == each.channel &&
        (record.stop == 0 || record.stop > pending_[next].record.start))
      record.stop = pending_[next].record.start;
    // A stop may have moved back before the window when it was cut, so the window is tested again.
    // A 0 is left only where no later programme follows on the channel.
    if (record.stop == 0 || record.stop <= windowStart_) continue;
    records.push_back(record);
    ofRecord.push_back(each.channel);
  }
  std::vector<std::uint32_t> firsts(channels_.size(), 0);
  std::vector<std::uint32_t> counts(channels_.size(), 0);
  // Going backwards, the last value stored for a channel is its lowest record number. For records
  // of channels 0, 0, 2 the firsts are 0, 0, 2 and the counts 2, 0, 1; a channel without
  // programmes keeps 0 and 0.
  for (std::size_t i = ofRecord.size(); i-- > 0;) {
    firsts[ofRecord[i]] = static_cast<std::uint32_t>(i);
    ++counts[ofRecord[i]];
  }
  guide_index::Footer footer{now_, 0, 0, records.size(), guide_index::kMagic};
  // Must be taken before WriteChannels moves written_ on.
  footer.channels = written_;
  WriteChannels(firsts, counts);
  // The records start at a multiple of eight, as their numbers do.
  static constexpr std::array<char, 8> kZeros{};
  // At 21 bytes written, 3 zeros follow; at 24, none.
  Write(kZeros.data(), (8 - written_ % 8) % 8);
  footer.records = written_;
  Write(records.data(), records.size() * sizeof(guide_index::Record));
  Write(&footer, sizeof footer);
  return !failed_ && file_.commit();
}

void GuideIndexBuilder::WriteChannels(const std::vector<std::uint32_t>& firsts,
                                      const std::vector<std::uint32_t>& counts) {
  const auto number = [this](std::size_t value) {
    const auto narrow = static_cast<std::uint32_t>(value);
    Write(&narrow, sizeof narrow);
  };
  const auto text = [&](const std::string& bytes) {
    number(bytes.size());
    Write(bytes.data(), bytes.size());
  };
  // GuideIndex::Read takes these fields in this same order, so the two must change together.
  number(channels_.size());
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    text(channels_[i].id);
    number(channels_[i].names.size());
    for (const std::string& name : channels_[i].names) text(name);
    number(firsts[i]);
    number(counts[i]);
  }
}
