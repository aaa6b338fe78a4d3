#pragma once

// A live HLS channel on 127.0.0.1 made of two recordings spliced together, as a provider
// splices in an advert or restarts its encoder: the segments of the first, then
// EXT-X-DISCONTINUITY and those of the second, whose time stamps start again from their own
// beginning. The playlist lists five one-second segments and gains one a second, never ending.
// Its clock runs on the event loop of the thread that made it.

#include <QString>
#include <QTimer>
#include <vector>

#include "support/streaming/PlaylistServers.h"

namespace streaming {

class SplicedHlsChannel {
 public:
  // `first` and `second` are the segments' files, in order; the playlist starts with the last
  // of them `firstLeft` segments before the splice.
  SplicedHlsChannel(const std::vector<QString>& first, const std::vector<QString>& second,
                    int firstLeft);
  QString Url() const;  // http://127.0.0.1:PORT/live.m3u8

 private:
  void List();

  DocumentServer server_;
  int splice_;  // the index of the second recording's first segment
  int total_;   // segments in all
  int newest_;  // the index of the newest segment listed
  QTimer next_;
};

}  // namespace streaming
