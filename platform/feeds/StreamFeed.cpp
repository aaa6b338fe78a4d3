#include "platform/feeds/StreamFeed.h"

#include <QCoreApplication>
#include <algorithm>
#include <set>
#include <utility>

#include "platform/feeds/FeedConnections.h"
#include "platform/feeds/FeedTimings.h"
#include "platform/feeds/StreamTransfer.h"
#include "platform/hls/HlsFeed.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/StreamAddress.h"
#include "platform/streams/StreamRequest.h"
#include "platform/ts/TsKeyFrameTrim.h"
#include "platform/ts/TsStartPoint.h"

namespace {

// The feeds that have not been closed. GUI thread only.
std::set<const StreamFeed*>& Feeds() {
  static std::set<const StreamFeed*> feeds;
  return feeds;
}

// The provider of the stream that plays; empty when none does.
QString& PlayingProvider() {
  static QString provider;
  return provider;
}

// The connections open to the provider of `feed` beside it: the other feeds', and the playing
// stream's when the engine reads it itself (no feed that is not kept ready goes there). A live
// HLS channel holds none between its fetches, which come at any time beside the others: where
// one is among them, the count tells only whether another is open.
int OthersConnected(const StreamFeed& feed) {
  int feeds = 0;
  bool read = false;
  bool hls = feed.Hls();
  for (const StreamFeed* other : Feeds()) {
    if (other == &feed || other->Provider() != feed.Provider() ||
        other->Buffer().Ending() != FeedBuffer::End::None)
      continue;
    ++feeds;
    read = read || !other->Buffer().KeptReady();
    hls = hls || other->Hls();
  }
  const int open = feeds + (PlayingProvider() == feed.Provider() && !read ? 1 : 0);
  return hls ? std::min(open, 1) : open;
}

}  // namespace

void PlayingFrom(const QByteArray& address) {
  PlayingProvider() = address.isEmpty() ? QString() : ProviderOf(address);
}

StreamFeed::StreamFeed(const QByteArray& address, const QByteArray& userAgent)
    : provider_(ProviderOf(address)) {
  Opened();
  const TransferRequest request = StreamRequest(address, userAgent, CurrentFeedTimings().silence);
  connection_ = feedconnections::Start(*buffer_, [request, buffer = buffer_] {
    return std::make_unique<StreamTransfer>(request, buffer);
  });
  CloseWithTheReader();
}

StreamFeed::StreamFeed(const QByteArray& address, const QByteArray& userAgent,
                       const HlsStart& start)
    : provider_(ProviderOf(address)), hls_(true) {
  Opened();
  const TransferRequest request = StreamRequest(address, userAgent, CurrentFeedTimings().silence);
  connection_ = feedconnections::Start(*buffer_, [request, buffer = buffer_, start] {
    return std::make_unique<HlsFeed>(request, buffer, start);
  });
  CloseWithTheReader();
}

StreamFeed::~StreamFeed() { Close(); }

void StreamFeed::Opened() {
  openBeside_ = OthersConnected(*this);
  Feeds().insert(this);
}

void StreamFeed::CloseWithTheReader() {
  // Nobody reads the feed again: a live HLS channel is not fetched on for nobody.
  buffer_->OnReaderGone([connection = connection_] { feedconnections::Close(connection); });
}

void StreamFeed::Close() {
  if (std::exchange(closed_, true)) return;
  Feeds().erase(this);
  feedconnections::Close(connection_);
  buffer_->Ended(FeedBuffer::End::Finished);
}

void StreamFeed::WaitFor(const std::function<bool()>& done, QDeadlineTimer deadline,
                         const EventWait& wait) {
  // The network thread wakes the caller's event loop as it goes on.
  buffer_->OnChange([] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          application, [] {}, Qt::QueuedConnection);
  });
  bool goOn = true;
  while (goOn && !done() && buffer_->Ending() == FeedBuffer::End::None && !deadline.hasExpired())
    goOn = wait(static_cast<int>(deadline.remainingTime()));
  buffer_->OnChange({});
}

bool StreamFeed::HoldsPlaylist() const {
  return TypedAsPlaylist(buffer_->Responses().contentType) ||
         StartsAsPlaylist(buffer_->Head(kPlaylistHeadBytes));
}

void StreamFeed::KeepReady(bool keep) {
  if (hls_) {
    buffer_->KeepLastSegment(keep);
  } else {
    if (!trim_) trim_ = std::make_shared<TsKeyFrameTrim>();
    buffer_->KeepTrimmed(keep ? trim_ : nullptr);
  }
}

bool StreamFeed::Playable() const {
  if (buffer_->Ending() == FeedBuffer::End::Refused) return false;
  const FeedBuffer::Response response = buffer_->Responses();
  if (response.length < 0) return true;
  const QByteArray head = buffer_->Head(1);
  return !head.isEmpty() && head[0] == TsStartPoint::kSync && !response.byteRanges;
}
