#include "platform/streams/HlsFeed.h"

#include <algorithm>
#include <utility>

#include "platform/streams/FeedBuffer.h"
#include "platform/streams/HttpStream.h"
#include "platform/streams/M3uPlaylist.h"

namespace {

// A playlist that names no target duration is refreshed as one of this.
constexpr double kDefaultTargetSeconds = 2;
// No refresh comes sooner than this after the last.
constexpr int kShortestRefreshMilliseconds = 100;

}  // namespace

HlsFeed::HlsFeed(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                 const HlsStart& start, int silenceMilliseconds)
    : request_(request),
      buffer_(std::move(buffer)),
      silenceMilliseconds_(silenceMilliseconds),
      playlistUrl_(request.url()) {
  refresh_.setSingleShot(true);
  connect(&refresh_, &QTimer::timeout, this, &HlsFeed::Refresh);
  sincePlaylist_.start();
  if (start.playlist.isEmpty()) {
    FetchPlaylist(playlistUrl_);
  } else {
    PlaylistCame(start.playlist, start.location);
    FetchNextSegment();
  }
}

HlsFeed::~HlsFeed() = default;

void HlsFeed::Pull() { FetchNextSegment(); }

void HlsFeed::Fetch(const QUrl& url, Fetching what) {
  fetching_ = what;
  fetched_ = std::make_shared<FeedBuffer>();
  // Called on this thread from inside the fetch's own handlers: what is done with a finished
  // fetch waits until they have returned.
  fetched_->OnChange([this, fetched = fetched_.get()] {
    if (fetching_ == Fetching::Segment) buffer_->Received(retimer_.Pass(fetched->TakeAll()));
    if (fetched->Ending() != FeedBuffer::End::None || fetched->Held() > kMaxPlaylistBytes) {
      QMetaObject::invokeMethod(
          this,
          [this, fetched] {
            if (fetched_.get() == fetched) Fetched();
          },
          Qt::QueuedConnection);
    }
  });
  QNetworkRequest request = request_;
  request.setUrl(url);
  fetch_ = std::make_unique<HttpStream>(request, fetched_, silenceMilliseconds_);
}

void HlsFeed::FetchPlaylist(const QUrl& url) {
  refreshDue_ = false;
  Fetch(url, Fetching::Playlist);
}

void HlsFeed::FetchNextSegment() {
  if (ended_ || fetching_ != Fetching::Nothing) return;
  if (refreshDue_) {
    FetchPlaylist(playlistUrl_);
    return;
  }
  if (queued_.empty() || !buffer_->HasRoom()) return;
  const HlsSegment segment = queued_.front();
  queued_.pop_front();
  nextSequence_ = segment.sequence + 1;
  // A splice, a channel started again, or segments missed: the clock jumps.
  if (segment.discontinuity || (fetchedSequence_ >= 0 && segment.sequence != fetchedSequence_ + 1))
    retimer_.Discontinuity();
  fetchedSequence_ = segment.sequence;
  buffer_->SegmentStarts();
  Fetch(segment.uri, Fetching::Segment);
}

void HlsFeed::Fetched() {
  if (ended_) return;
  // Both go only now, outside the fetch's handlers.
  const std::shared_ptr<FeedBuffer> fetched = std::move(fetched_);
  fetched->OnChange({});
  fetch_.reset();
  const Fetching what = std::exchange(fetching_, Fetching::Nothing);
  const bool refused = fetched->Ending() == FeedBuffer::End::Refused;
  if (refused && buffer_->KeptReady()) {
    End(true);
    return;
  }
  if (what == Fetching::Segment) {
    if (refused && !delivered_) {
      // The channel gives nothing: whoever waits for it learns so now.
      End(true);
      return;
    }
    delivered_ |= !refused;
    buffer_->Received(retimer_.Pass(fetched->TakeAll()));
    buffer_->Received(retimer_.Flush());
    // What follows a segment that could not be had goes on from the one before it.
    if (refused) retimer_.Discontinuity();
  } else if (fetched->Held() > kMaxPlaylistBytes) {
    Unfit();
    return;
  } else if (refused) {
    PlaylistMissing();
  } else {
    PlaylistCame(fetched->TakeAll(), fetched->Responses().location);
  }
  FetchNextSegment();
}

void HlsFeed::PlaylistCame(const QByteArray& bytes, const QUrl& location) {
  const HlsPlaylist playlist = ParseHls(bytes, location);
  const bool started = nextSequence_ >= 0;
  if (!IsPlainLive(playlist)) {
    // A channel that has come to its end, or turned into something else, ends here.
    if (started) {
      End(false);
    } else {
      Unfit();
    }
    return;
  }
  if (playlist.Master()) {
    if (std::exchange(variantChosen_, true)) {
      Unfit();
    } else {
      playlistUrl_ = *ChosenVariant(playlist);
      FetchPlaylist(playlistUrl_);
    }
    return;
  }
  sincePlaylist_.restart();
  if (playlist.targetSeconds > 0) targetSeconds_ = playlist.targetSeconds;
  const bool changed = std::exchange(lastPlaylist_, bytes) != bytes;
  Follow(playlist);
  RefreshAfter(changed ? playlist.segments.back().seconds : TargetSeconds() / 2);
}

void HlsFeed::Follow(const HlsPlaylist& playlist) {
  const std::int64_t last = playlist.LastSequence();
  const auto listed = static_cast<std::int64_t>(playlist.segments.size());
  // A channel whose numbers start again far below ours was started again.
  if (nextSequence_ < 0 || last + listed < nextSequence_ - 1) nextSequence_ = last;
  queued_.clear();
  for (const HlsSegment& segment : playlist.segments) {
    if (segment.sequence >= nextSequence_) queued_.push_back(segment);
  }
}

void HlsFeed::PlaylistMissing() {
  const double gone = std::max(3 * TargetSeconds(), silenceMilliseconds_ / 1000.0);
  if (nextSequence_ < 0) {
    End(true);
  } else if (static_cast<double>(sincePlaylist_.elapsed()) / 1000 > gone) {
    End(false);
  } else {
    RefreshAfter(TargetSeconds() / 2);
  }
}

double HlsFeed::TargetSeconds() const {
  return targetSeconds_ > 0 ? targetSeconds_ : kDefaultTargetSeconds;
}

void HlsFeed::RefreshAfter(double seconds) {
  refresh_.start(std::max(kShortestRefreshMilliseconds, static_cast<int>(seconds * 1000)));
}

void HlsFeed::Refresh() {
  refreshDue_ = true;
  FetchNextSegment();
}

void HlsFeed::Unfit() {
  ended_ = true;
  refresh_.stop();
  buffer_->Unfit();
}

void HlsFeed::End(bool refused) {
  ended_ = true;
  refresh_.stop();
  if (refused) {
    buffer_->Refuse();
  } else {
    buffer_->Ended(FeedBuffer::End::Finished);
  }
}
