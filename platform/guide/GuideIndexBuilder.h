#pragma once

// Writing the index of one or more XMLTV guides for the channels of a list: only the channels
// the list may be matched to and only the programmes from one day back to seven days ahead are
// kept. Each channel's programmes are ordered by start; where two overlap, the later start cuts
// the earlier one short, and of two with the same start the first read stays. A programme
// without a stop ends where the next one starts; the last such one is dropped. The texts go to
// the file as they are read, so memory holds only one small record per programme.

#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/guide/GuideIndexFormat.h"
#include "platform/guide/XmltvReader.h"

// The list's channels, as a guide's channels are told: guide ids (tvg-id) and folded names.
struct GuideWanted {
  std::unordered_set<std::string> ids;
  std::unordered_set<std::string> names;
};

class GuideIndexBuilder : public XmltvSink {
 public:
  // Writes the index to `path` when Finish succeeds; `now` sets the window kept.
  GuideIndexBuilder(const QString& path, GuideWanted wanted, std::int64_t now);

  void Channel(const XmltvChannel& channel) override;
  void Programme(const XmltvProgramme& programme) override;

  // Where the programmes read so far end, so that a guide that breaks off adds none.
  struct Mark {
    std::size_t programmes;
  };
  Mark Marked() const { return {pending_.size()}; }
  void Rollback(Mark mark) { pending_.resize(mark.programmes); }

  // Orders and writes what was read and puts the file in place; false when it cannot be.
  bool Finish();

 private:
  struct Pending {
    std::uint32_t channel;
    guide_index::Record record;
  };
  struct Kept {
    std::string id;
    std::vector<std::string> names;
  };

  // The kept channel of a guide id, or -1: looked up once per id.
  std::int64_t ChannelOf(const std::string& id);
  std::uint32_t Keep(const std::string& id);
  bool Wanted(const XmltvChannel& channel) const;
  void Write(const void* bytes, std::size_t size);
  void WriteChannels(const std::vector<std::uint32_t>& firsts,
                     const std::vector<std::uint32_t>& counts);

  QSaveFile file_;
  GuideWanted wanted_;
  std::int64_t now_;
  std::int64_t windowStart_;
  std::int64_t windowEnd_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
  std::unordered_map<std::string, std::int64_t> channelOfId_;
  std::vector<Kept> channels_;
  std::vector<Pending> pending_;
};
