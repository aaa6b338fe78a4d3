#pragma once

// A live HLS channel read by efir itself, as one transport stream: its segments one after
// another into a feed's buffer, the playlist refreshed as HLS clients do (after the last
// segment's duration when it changed, half the target duration when it did not). One fetch at a
// time, over the connection the server keeps alive between them; a segment's bytes go into the
// buffer as they come, its transfer pausing while the buffer is full. It starts with the last
// segment listed: a whole one that starts with a key frame, the nearest to live that plays at once.
// Across a discontinuity, or a gap in the segments, the stream's clock runs on (TsRetimer).
// A playlist that is not plain (see IsPlainLive) leaves the buffer unfit and empty. Lives on
// the feeds' network thread.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/hls/HlsPlaylist.h"
#include "platform/hls/HlsStart.h"
#include "platform/net/Transfer.h"
#include "platform/pipe/FeedBuffer.h"
#include "platform/pipe/FeedConnection.h"
#include "platform/ts/TsRetimer.h"

class HlsFeed : public FeedConnection, public TransferSink {
 public:
  // `request` is the channel's: its address and the header fields every fetch sends. A
  // playlist that cannot be had for max(3 target durations, the request's silence) ends the
  // stream, as a stream that broke off; kept ready, a refused fetch ends it as refused at once.
  // Only http(s) segments are fetched; another scheme ends the channel as unfit.
  HlsFeed(const TransferRequest& request, std::shared_ptr<FeedBuffer> buffer,
          const HlsStart& start);
  ~HlsFeed() override;
  HlsFeed(const HlsFeed&) = delete;
  HlsFeed& operator=(const HlsFeed&) = delete;

  void Pull() override;

 private:
  enum class Fetching { Nothing, Playlist, Segment };

  void Responded(const TransferResponse& response) override;
  Take Received(QByteArrayView bytes) override;
  void Ended(TransferEnd end, const TransferResponse& response) override;

  void Fetch(const QUrl& url, Fetching what);
  void FetchPlaylist(const QUrl& url);
  void FetchNextSegment();
  void Fetched();
  void PlaylistCame(const QByteArray& bytes, const QUrl& location);
  void PlaylistMissing(const FeedOutcome& outcome);
  void Follow(const HlsPlaylist& playlist);
  double TargetSeconds() const;
  void RefreshAfter(double seconds);
  void Refresh();
  void Unfit();
  // Ends the stream, as refused when `refusal` tells how.
  void End(const std::optional<FeedOutcome>& refusal);
  void Stop();

  TransferRequest request_;
  std::shared_ptr<FeedBuffer> buffer_;
  QUrl playlistUrl_;  // of the media playlist, as asked for
  bool variantChosen_ = false;
  std::unique_ptr<Transfer> fetch_;
  QByteArray fetchedPlaylist_;
  TransferResponse fetchedResponse_;
  std::optional<TransferEnd> fetchEnd_;
  Fetching fetching_ = Fetching::Nothing;
  bool refreshDue_ = false;
  bool ended_ = false;
  bool delivered_ = false;  // a segment has come
  QByteArray lastPlaylist_;
  double targetSeconds_ = 0;
  std::int64_t nextSequence_ = -1;
  std::int64_t fetchedSequence_ = -1;  // of the last segment asked for
  TsRetimer retimer_;
  std::deque<HlsSegment> queued_;
  QElapsedTimer sincePlaylist_;
  QTimer refresh_;
};
