// The INI service's own integer rule, which differs from QString::toInt: "$" and bare "x"
// prefixes, hexadecimal values that wrap to negative, and no trailing spaces.

#include <cstdint>
#include <optional>

#include "IniFile.h"

namespace {

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Leading zeros do not count towards the eight digits.
std::optional<std::uint32_t> ParseHex(QStringView digits) {
  if (digits.isEmpty()) return std::nullopt;
  std::uint32_t value = 0;
  int significant = 0;
  for (const QChar c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    if (value == 0 && digit == 0) continue;
    if (++significant > 8) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The magnitude, allowed up to 2^31 so that the most negative value fits after the sign.
std::optional<std::uint32_t> ParseDecimal(QStringView digits, bool negative) {
  if (digits.isEmpty()) return std::nullopt;
  const std::uint64_t limit = negative ? 0x80000000ULL : 0x7FFFFFFFULL;
  std::uint64_t value = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    if (u < '0' || u > '9') return std::nullopt;
    value = value * 10 + (u - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The digits after a hexadecimal prefix, or nothing when the text has no such prefix.
std::optional<QStringView> HexDigitsAfterPrefix(QStringView text) {
  if (text.startsWith(u"0x") || text.startsWith(u"0X")) return text.mid(2);
  if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X')) return text.mid(1);
  return std::nullopt;
}

}  // namespace

int ParseIniInteger(const QString& text, int defaultValue) {
  QStringView rest(text);
  while (rest.startsWith(u' ')) rest = rest.mid(1);
  bool negative = false;
  if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
    negative = rest.front() == u'-';
    rest = rest.mid(1);
  }
  const std::optional<QStringView> hexDigits = HexDigitsAfterPrefix(rest);
  const std::optional<std::uint32_t> magnitude =
      hexDigits ? ParseHex(*hexDigits) : ParseDecimal(rest, negative);
  if (!magnitude) return defaultValue;
  // Two's complement wrap: hexadecimal 80000000..FFFFFFFF are negative, and the sign negates.
  const std::uint32_t bits = negative ? 0U - *magnitude : *magnitude;
  return static_cast<int>(bits);
}
