#pragma once

class QFont;

// The height of a line of text in `font` as the design's platform measured it: the font's
// Windows ascent plus descent (usWinAscent + usWinDescent of its OS/2 table) over its
// unitsPerEm, at the font's pixel size, rounded. Qt's own line height follows the
// typographic metrics instead and comes out smaller for fonts such as Tahoma. A font without
// these tables is measured by Qt.
int TextHeight(const QFont& font);

// While it lives, TextHeight answers `height` for every font, so that a layout can be tried
// against a font the machine does not have.
class ScopedTextHeight {
 public:
  explicit ScopedTextHeight(int height);
  ~ScopedTextHeight();
  ScopedTextHeight(const ScopedTextHeight&) = delete;
  ScopedTextHeight& operator=(const ScopedTextHeight&) = delete;

 private:
  int previous_;
};
