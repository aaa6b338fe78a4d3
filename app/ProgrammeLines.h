#pragma once

// What the banner tells of a channel's programmes under its number and name: the one on now
// (start-end, title, a bar of how far it has run) and the next one (start, title), with the
// description of the one on now when asked; that the guide has nothing for the channel; or
// nothing at all when the user has no guide.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/ChannelBanner.h"

struct GuideProgramme;

struct ProgrammeLines {
  QString text;  // starts with a line break when not empty
  std::optional<BannerBar> bar;
  std::chrono::milliseconds shownFor;
};

enum class ProgrammeDetail { NowAndNext, WithDescription };

// For the channel of `row` at `time` (seconds since 1970 UTC).
ProgrammeLines ProgrammeLinesOf(int row, ProgrammeDetail detail, std::int64_t time);

// "12:00–13:00 Title" of a programme, in the local time.
QString ProgrammeSpan(const GuideProgramme& programme);
// "12:00 Title".
QString ProgrammeStart(const GuideProgramme& programme);
