#pragma once

// Texts the window system takes in one piece (a window's caption) or that size a window (a
// dialog's prompt and message, an edit box's text) are cut to lengths it copes with. The program
// keeps the whole text; only what is shown is cut.

#include <QString>

// X11 refuses a request over 16 MiB: a caption of a few screens' width is all that can show.
inline constexpr qsizetype kMaxCaptionLength = 4096;
// Long enough for an error message with the longest path the system allows.
inline constexpr qsizetype kMaxLabelLength = 32767;
// Long enough for stream addresses that carry access tokens, which often pass 255.
inline constexpr qsizetype kMaxEditLength = 32767;

// The first `maxLength` UTF-16 units of `text` at most, never splitting a surrogate pair.
QString CutToLength(const QString& text, qsizetype maxLength);
