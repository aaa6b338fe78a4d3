#pragma once

// The first key frame of an MPEG-TS stream, cut out of its packets: the bytes of its picture
// (the elementary stream, without the packet and PES headers) and how it is coded.

#include <QByteArray>
#include <optional>

enum class KeyFrameCoding { kH264, kHevc, kMpeg2 };

inline constexpr qsizetype kMaxKeyFramePicture = qsizetype{8} * 1024 * 1024;

struct KeyFrameUnit {
  KeyFrameCoding coding;
  QByteArray picture;
};

// Reads `stream`, MPEG-TS that starts with its program tables followed by a video key frame,
// and returns that key frame once it is whole (its stream has started its next picture).
// nullopt while it is not, and for bytes that are not such a stream or a video coding not
// known here. Reads at most `kMaxKeyFramePicture` bytes of picture.
std::optional<KeyFrameUnit> FirstKeyFrameUnit(const QByteArray& stream);
