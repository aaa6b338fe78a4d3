#pragma once

// The picture of a key frame, decoded with libavcodec on the calling thread (never the GUI
// thread: it takes some milliseconds, more for a big picture). The decoder is told at once
// that nothing follows, so it gives the picture without waiting to fill its reorder depth.

#include <QImage>
#include <optional>

#include "KeyFrameUnit.h"

// The picture in 32-bit RGB at its display shape (sample aspect applied to the width), or
// nullopt when the bytes do not decode to one or it is bigger than `kMaxKeyFrameSide` a side.
std::optional<QImage> DecodeKeyFrame(const KeyFrameUnit& unit);

inline constexpr int kMaxKeyFrameSide = 8192;
