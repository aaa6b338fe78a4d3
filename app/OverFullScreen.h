#pragma once

// The windows over the full-screen picture (the banner, the time-shift mark, the guide, the last
// picture): windows of their own, since the picture may be drawn on a native window over the
// widgets, that never take the focus or the user's input.

#include <Qt>

inline constexpr Qt::WindowFlags kOverFullScreen = Qt::ToolTip | Qt::FramelessWindowHint |
                                                   Qt::WindowDoesNotAcceptFocus |
                                                   Qt::WindowTransparentForInput;
