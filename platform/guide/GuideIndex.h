#pragma once

// The programme guide's index as read back from its file: the file is mapped, not read, so
// opening it costs the channel table alone, and a programme's texts are read when asked for.
// Read-only once open: any thread may ask.

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/guide/GuideIndexFormat.h"

struct GuideProgramme {
  std::int64_t start = 0;  // seconds since 1970 UTC
  std::int64_t stop = 0;
  QString title;
  QString description;
};

class GuideIndex {
 public:
  // The index in the file at `path`; null when there is none or it is not whole.
  static std::unique_ptr<GuideIndex> Open(const QString& path);

  // When the index was written, in seconds since 1970 UTC.
  std::int64_t BuiltAt() const { return builtAt_; }

  // The guide's channel for a list's channel: by its guide id, else by the first of `names`
  // that folds to a display name of the guide's. None when the guide does not know it.
  std::optional<int> ChannelFor(const QString& guideId, const std::vector<QString>& names) const;

  int ProgrammeCount(int channel) const;
  // The number of the programme on at `time`, or of the first one after it; ProgrammeCount when
  // none is.
  int ProgrammeAt(int channel, std::int64_t time) const;
  GuideProgramme Programme(int channel, int number) const;

 private:
  struct Channel {
    std::uint32_t first;
    std::uint32_t count;
  };

  GuideIndex() = default;
  bool Read();
  guide_index::Record RecordOf(int channel, int number) const;

  QFile file_;
  const uchar* bytes_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t records_ = 0;
  std::uint64_t recordCount_ = 0;
  std::int64_t builtAt_ = 0;
  std::vector<Channel> channels_;
  std::unordered_map<std::string, int> byId_;
  std::unordered_map<std::string, int> byName_;
};
