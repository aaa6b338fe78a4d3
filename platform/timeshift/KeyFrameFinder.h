#pragma once

// Where the video key frames of a transport stream that comes in pieces start, as offsets in
// the whole stream, with their presentation times and the program tables to put before them.
// A key frame is told once it is whole (its stream has begun the next picture).

#include <QByteArray>
#include <optional>

#include "platform/ts/TsStartPoint.h"

// The presentation time of the picture whose video PES header starts in the transport packet,
// on the stream's own 90 kHz clock as seconds; nullopt for any other packet.
std::optional<double> PictureSeconds(const char* packet);

class KeyFrameFinder {
 public:
  struct KeyFrame {
    qint64 offset = 0;
    // The stream's own 90 kHz clock, as seconds; nullopt when its packet has no time stamp.
    std::optional<double> seconds;
    QByteArray tables;
  };

  // Looks at the next bytes of the stream; returns those of them now looked at (whole packets,
  // and bytes passed over to find them), in the stream's order, and sets `found` when a key
  // frame has become whole.
  QByteArray Look(const QByteArray& bytes, std::optional<KeyFrame>& found);

 private:
  // Bytes looked at without a key frame: the stream shows none that the finder can tell.
  static constexpr qsizetype kMaxLookedAt = qsizetype{32} * 1024 * 1024;

  void GoOnFrom(qsizetype keyFrame);
  void StartAgain();

  TsStartPoint startPoint_;
  // The start point is given the bytes from its last key frame on, after the tables, as it
  // expects: `tablesSize_` bytes of tables, then the stream from offset `origin_` on.
  QByteArray bytes_;
  qsizetype tablesSize_ = 0;
  qint64 origin_ = 0;
  qsizetype scanned_ = 0;
  // Where the bytes not yet handed back begin.
  qsizetype handedBack_ = 0;
};
