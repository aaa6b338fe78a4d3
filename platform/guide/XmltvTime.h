#pragma once

// The times of an XMLTV guide: "YYYYMMDDhhmmss +hhmm", where the seconds, the minutes and the
// hours may be left off, and a missing zone is UTC.

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since 1970-01-01 UTC; none for a text that is no such time.
std::optional<std::int64_t> ParseXmltvTime(std::string_view text);
