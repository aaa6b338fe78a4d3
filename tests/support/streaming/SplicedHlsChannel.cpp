/*
 * Imitates a live HLS channel with a DocumentServer and a timer. The segments of both recordings
 * are put up at once under running numbers, and each tick moves a window of five over them and
 * puts a new playlist in place of the old.
 */
#include "support/streaming/SplicedHlsChannel.h"

#include <algorithm>

#include "support/TestFiles.h"

namespace streaming {

namespace {

constexpr int kListed = 5;
constexpr int kSegmentMs = 1000;

QByteArray SegmentPath(int index) { return "/segment" + QByteArray::number(index) + ".ts"; }

}  // namespace

SplicedHlsChannel::SplicedHlsChannel(const std::vector<QString>& first,
                                     const std::vector<QString>& second, int firstLeft)
    : splice_(static_cast<int>(first.size())),
      total_(static_cast<int>(first.size() + second.size())),
      newest_(std::max(kListed - 1, splice_ - firstLeft)) {
  int index = 0;
  for (const std::vector<QString>* part : {&first, &second}) {
    for (const QString& file : *part)
      server_.Put(SegmentPath(index++), {"video/mp2t", ReadWholeFile(file)});
  }
  List();
  next_.setInterval(kSegmentMs);
  QObject::connect(&next_, &QTimer::timeout, [this] {
    // At the last segment the window stands still; without an end tag the playlist still reads as
    // live.
    if (newest_ + 1 < total_) ++newest_;
    List();
  });
  next_.start();
}

QString SplicedHlsChannel::Url() const { return server_.Url("/live.m3u8"); }

void SplicedHlsChannel::List() {
  // With the splice at 8 and the newest at 11, the window is 7 to 11: sequence 0, and the tag
  // before segment 8. At 12 the window starts on the splice, so the tag is left out and counted in
  // the sequence instead.
  const int oldest = newest_ - kListed + 1;
  QByteArray playlist =
      "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" +
      QByteArray::number(oldest) +
      "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray(oldest >= splice_ ? "1" : "0") + "\n";
  for (int index = oldest; index <= newest_; ++index) {
    if (index == splice_ && index != oldest) playlist += "#EXT-X-DISCONTINUITY\n";
    playlist += "#EXTINF:1.000,\n" + SegmentPath(index).sliced(1) + "\n";
  }
  server_.Put("/live.m3u8", {"application/vnd.apple.mpegurl", playlist});
}

}  // namespace streaming
