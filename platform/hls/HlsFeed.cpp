#include "platform/hls/HlsFeed.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/pipe/FeedBuffer.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"

namespace {

// A playlist that names no target duration is refreshed as one of this.
constexpr double kDefaultTargetSeconds = 2;

bool IsHttp(const QUrl& url) { return IsHttpAddress(url.toString()); }

// Only http(s) is fetched here: a segment or a variant of another scheme is the engine's.
bool OverHttp(const HlsPlaylist& playlist) {
  return std::ranges::all_of(playlist.segments, [](const auto& s) { return IsHttp(s.uri); }) &&
         std::ranges::all_of(playlist.variants, [](const auto& v) { return IsHttp(v.uri); });
}

}  // namespace

HlsFeed::HlsFeed(const TransferRequest& request, std::shared_ptr<FeedBuffer> buffer,
                 const HlsStart& start)
    : request_(request), buffer_(std::move(buffer)), playlistUrl_(request.url) {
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

void HlsFeed::Pull() {
  if (fetch_ && fetch_->Paused()) {
    fetch_->Resume();
  } else {
    FetchNextSegment();
  }
}

void HlsFeed::Responded(const TransferResponse& response) { fetchedResponse_ = response; }

TransferSink::Take HlsFeed::Received(QByteArrayView bytes) {
  if (fetching_ == Fetching::Segment) {
    // A segment's bytes respect the buffer's bound as they come, however large it is.
    if (!buffer_->HasRoom()) return Take::Full;
    buffer_->Received(retimer_.Pass(bytes.toByteArray()));
    return Take::Taken;
  }
  if (fetchedPlaylist_.size() + bytes.size() > kMaxPlaylistBytes) return Take::Enough;
  fetchedPlaylist_ += bytes;
  return Take::Taken;
}

void HlsFeed::Ended(TransferEnd end, const TransferResponse& response) {
  fetchEnd_ = end;
  fetchedResponse_.status = response.status;
  // The transfer goes only once its own calls have returned.
  QMetaObject::invokeMethod(this, &HlsFeed::Fetched, Qt::QueuedConnection);
}

void HlsFeed::Fetch(const QUrl& url, Fetching what) {
  fetching_ = what;
  fetchedPlaylist_.clear();
  fetchedResponse_ = {};
  fetchEnd_.reset();
  TransferRequest request = request_;
  request.url = url;
  fetch_ = std::make_unique<Transfer>(request, *this);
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
  if (ended_ || !fetchEnd_) return;
  fetch_.reset();
  const TransferEnd end = *std::exchange(fetchEnd_, std::nullopt);
  const FeedOutcome outcome{end, fetchedResponse_.status};
  const Fetching what = std::exchange(fetching_, Fetching::Nothing);
  const bool refused = end != TransferEnd::Finished && end != TransferEnd::Stopped;
  if (refused && buffer_->KeptReady()) {
    End(outcome);
    return;
  }
  if (what == Fetching::Segment) {
    if (refused && !delivered_) {
      // The channel gives nothing: whoever waits for it learns so now.
      End(outcome);
      return;
    }
    delivered_ |= !refused;
    buffer_->Received(retimer_.Flush());
    // What follows a segment that could not be had goes on from the one before it.
    if (refused) retimer_.Discontinuity();
  } else if (end == TransferEnd::Stopped) {
    Unfit();
    return;
  } else if (refused) {
    PlaylistMissing(outcome);
  } else {
    PlaylistCame(std::exchange(fetchedPlaylist_, {}), fetchedResponse_.location);
  }
  FetchNextSegment();
}

void HlsFeed::PlaylistCame(const QByteArray& bytes, const QUrl& location) {
  const HlsPlaylist playlist = ParseHls(bytes, location);
  const bool started = nextSequence_ >= 0;
  if (!IsPlainLive(playlist) || !OverHttp(playlist)) {
    // A channel that has come to its end, or turned into something else, ends here.
    if (started) {
      End(std::nullopt);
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

void HlsFeed::PlaylistMissing(const FeedOutcome& outcome) {
  const double silenceSeconds = std::chrono::duration<double>(request_.silence).count();
  const double gone = std::max(3 * TargetSeconds(), silenceSeconds);
  if (nextSequence_ < 0) {
    End(outcome);
  } else if (static_cast<double>(sincePlaylist_.elapsed()) / 1000 > gone) {
    End(std::nullopt);
  } else {
    RefreshAfter(TargetSeconds() / 2);
  }
}

double HlsFeed::TargetSeconds() const {
  return targetSeconds_ > 0 ? targetSeconds_ : kDefaultTargetSeconds;
}

void HlsFeed::RefreshAfter(double seconds) { refresh_.start(HlsRefreshMilliseconds(seconds)); }

void HlsFeed::Refresh() {
  refreshDue_ = true;
  FetchNextSegment();
}

void HlsFeed::Unfit() {
  Stop();
  buffer_->Unfit();
}

void HlsFeed::End(const std::optional<FeedOutcome>& refusal) {
  Stop();
  if (refusal) {
    buffer_->Refuse(*refusal);
  } else {
    buffer_->Ended(FeedBuffer::End::Finished);
  }
}

void HlsFeed::Stop() {
  // Nothing more is fetched for a channel whose reading has ended.
  ended_ = true;
  refresh_.stop();
  fetch_.reset();
}
