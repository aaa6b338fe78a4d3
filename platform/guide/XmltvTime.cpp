/*
 * Turns a time such as "20240301123000 +0300" into seconds since 1970 UTC, or into nothing when it
 * is malformed. ParseXmltvTime reads the date, up to three clock parts and the zone in turn, with
 * Digits moving one position along the text. What is left after the clock must be a zone as a
 * whole, so stray characters are refused.
 */
#include "platform/guide/XmltvTime.h"

#include <array>

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too, so that yearOfEra stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // Gives the days before a month counted from March: 0 for March, (153 + 2) / 5 = 31 for April.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146,097 days. For 1970-01-01 the era is 4 and the day in it 135,080,
  // which sums to 719,468 and leaves 0.
  return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

bool LeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
  constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Reads `count` digits at `at`, moving past them.
std::optional<unsigned> Digits(std::string_view text, std::size_t& at, std::size_t count) {
  // On failure `at` does not move, so callers may read several fields and test them together.
  if (text.size() < at + count) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  at += count;
  return value;
}

bool AtDigit(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The zone's offset east of UTC in seconds: "+hhmm", "-hhmm", "Z", "UTC", "GMT" or nothing.
std::optional<std::int64_t> ZoneOffset(std::string_view zone) {
  if (zone.empty() || zone == "Z" || zone == "UTC" || zone == "GMT") return 0;
  if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  std::size_t at = 1;
  const std::optional<unsigned> hours = Digits(zone, at, 2);
  const std::optional<unsigned> minutes = Digits(zone, at, 2);
  if (!hours || !minutes || *hours > 14 || *minutes > 59) return std::nullopt;
  const std::int64_t offset = (*hours * 60 + *minutes) * std::int64_t{60};
  // "-0330" gives -(3 * 60 + 30) * 60 = -12,600.
  return zone[0] == '-' ? -offset : offset;
}

}  // namespace

std::optional<std::int64_t> ParseXmltvTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t at = 0;
  const std::optional<unsigned> year = Digits(text, at, 4);
  const std::optional<unsigned> month = Digits(text, at, 2);
  const std::optional<unsigned> day = Digits(text, at, 2);
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, *month))
    return std::nullopt;
  std::array<unsigned, 3> clock{};  // hours, minutes, seconds
  for (unsigned& part : clock) {
    // Parts left out stay 0, so "2024030112" is 12:00:00; a lone digit is refused by Digits.
    if (!AtDigit(text, at)) break;
    const std::optional<unsigned> value = Digits(text, at, 2);
    if (!value) return std::nullopt;
    part = *value;
  }
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (clock[0] > 23 || clock[1] > 59 || clock[2] > 60) return std::nullopt;
  std::string_view zone = text.substr(at);
  while (!zone.empty() && zone.front() == ' ') zone.remove_prefix(1);
  const std::optional<std::int64_t> offset = ZoneOffset(zone);
  if (!offset) return std::nullopt;
  const std::int64_t seconds =
      std::int64_t{clock[0]} * 3600 + std::int64_t{clock[1]} * 60 + clock[2];
  // Zones east of UTC are ahead of it, so the offset is subtracted: 12:30 +0300 is 09:30 UTC.
  return DaysFromCivil(*year, *month, *day) * kSecondsPerDay + seconds - *offset;
}
