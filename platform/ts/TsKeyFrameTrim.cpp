#include "platform/ts/TsKeyFrameTrim.h"

#include <optional>

namespace {

// Past this much without a packet's sync byte, bytes are no transport stream.
constexpr qsizetype kAlignmentBytes = qsizetype{64} * 1024;

}  // namespace

bool TsKeyFrameTrim::Trim(QByteArray& held) {
  if (const std::optional<qsizetype> keyFrame = startPoint_.LastKeyFrame(held, scanned_)) {
    const QByteArray tables = startPoint_.Tables();
    held = tables + held.sliced(*keyFrame);
    scanned_ += tables.size() - *keyFrame;
    fromKeyFrame_ = true;
  }
  return startPoint_.Aligned() || scanned_ <= kAlignmentBytes;
}
