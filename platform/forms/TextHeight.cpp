/*
 * Measures a line of text from the raw tables of the font Qt resolved, and falls back to
 * QFontMetrics when a table is missing or too short. A ScopedTextHeight in force takes precedence
 * over both.
 */
#include "platform/forms/TextHeight.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QtEndian>
#include <cmath>
#include <optional>

namespace {

// Zero means no override, so a scope given zero or less leaves the fonts to be measured.
int overrideHeight = 0;

// A table the font lacks comes back empty, so the bounds check also covers that case.
std::optional<quint16> BigEndianWord(const QByteArray& table, qsizetype offset) {
  if (offset + 2 > table.size()) return std::nullopt;
  return qFromBigEndian<quint16>(table.constData() + offset);
}

std::optional<int> WindowsTextHeight(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return std::nullopt;
  constexpr qsizetype kUnitsPerEmOffset = 18;  // head table
  constexpr qsizetype kWinAscentOffset = 74;   // OS/2 table
  constexpr qsizetype kWinDescentOffset = 76;
  const QByteArray head = raw.fontTable("head");
  const QByteArray os2 = raw.fontTable("OS/2");
  const auto unitsPerEm = BigEndianWord(head, kUnitsPerEmOffset);
  const auto ascent = BigEndianWord(os2, kWinAscentOffset);
  const auto descent = BigEndianWord(os2, kWinDescentOffset);
  if (!unitsPerEm || !ascent || !descent || *unitsPerEm == 0) return std::nullopt;
  // For example, ascent 2000 and descent 500 at 2000 units per em and 11 pixels give 2500 / 2000 *
  // 11 = 13.75, rounded to 14.
  return static_cast<int>(std::lround(double(*ascent + *descent) / *unitsPerEm * raw.pixelSize()));
}

}  // namespace

int TextHeight(const QFont& font) {
  if (overrideHeight > 0) return overrideHeight;
  return WindowsTextHeight(font).value_or(QFontMetrics(font).height());
}

// Scopes nest by restoring the height they found, so they must end in reverse order of creation.
ScopedTextHeight::ScopedTextHeight(int height) : previous_(overrideHeight) {
  overrideHeight = height;
}

ScopedTextHeight::~ScopedTextHeight() { overrideHeight = previous_; }
