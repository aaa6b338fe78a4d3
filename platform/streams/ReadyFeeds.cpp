#include "platform/streams/ReadyFeeds.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QTimer>
#include <map>
#include <optional>

#include "platform/streams/AddressParts.h"
#include "platform/streams/FeedTimings.h"

namespace {

// The byte that begins an MPEG-TS packet.
constexpr char kSync = 0x47;

struct Ready {
  std::map<QByteArray, std::shared_ptr<StreamFeed>> feeds;
  QSet<QString> limitedProviders;
  // Addresses whose streams proved to be no transport stream.
  QSet<QByteArray> unfit;
  // Set by each Take(); a feed already open keeps the agent it was started with.
  QByteArray userAgent;
  QTimer check;
};

void Check();

std::unique_ptr<Ready> ready;
// Tells a state already torn down from one not made yet, so that a late call gets null instead of
// opening connections again.
bool ended = false;

void End() {
  ready.reset();
  ended = true;
}

// Null once the application has ended.
Ready* State() {
  if (!ready && !ended) {
    ready = std::make_unique<Ready>();
    ready->check.setInterval(CurrentFeedTimings().check);
    QObject::connect(&ready->check, &QTimer::timeout, &ready->check, Check);
    // The feeds end with the application, while their network thread may still run.
    qAddPostRoutine(End);
  }
  return ready.get();
}

bool Keepable(const QByteArray& address, const Ready& ready) {
  return IsHttpAddress(QString::fromUtf8(address)) && !ready.unfit.contains(address) &&
         !ready.limitedProviders.contains(ProviderOf(address));
}

std::shared_ptr<StreamFeed> ReadyFeed(const QByteArray& address, const QByteArray& userAgent,
                                      const std::optional<HlsStart>& hls) {
  auto feed = hls ? std::make_shared<StreamFeed>(address, userAgent, *hls)
                  : std::make_shared<StreamFeed>(address, userAgent);
  feed->KeepReady(true);
  return feed;
}

// A ready connection that brought a playlist is read on as an HLS channel from it; one named
// as a playlist is one from the start.
std::shared_ptr<StreamFeed> StartReady(const QByteArray& address, const QByteArray& userAgent) {
  const bool named = IsPlaylistName(QString::fromUtf8(address));
  return ReadyFeed(address, userAgent, named ? std::optional<HlsStart>(HlsStart{}) : std::nullopt);
}

// Only a finished feed counts: Check() hands the bytes on as the HLS start, and half a playlist
// would give a wrong one.
bool CameAsPlaylist(const StreamFeed& feed) {
  return feed.Buffer().Ending() == FeedBuffer::End::Finished && feed.HoldsPlaylist();
}

// What a provider that allows no second connection answers one: a refusal other than "who are
// you" (401) or "no such channel" (404), a close before any byte, or silence. A certificate
// that fails, a name or port that cannot be reached, or a bad redirection is the channel's own.
bool SaysNoSecondConnection(const FeedOutcome& outcome) {
  switch (outcome.end) {
    case TransferEnd::Refused:
      return outcome.status >= 400 && outcome.status != 401 && outcome.status != 404;
    case TransferEnd::Closed:
    case TransferEnd::Silent:
      return true;
    default:
      return false;
  }
}

// Drops the provider's open feeds at once, besides barring new ones. It erases from `feeds`, so no
// caller may go on iterating over the map afterwards.
void Limit(Ready& ready, const QString& provider) {
  ready.limitedProviders.insert(provider);
  std::erase_if(ready.feeds,
                [&](const auto& entry) { return entry.second->Provider() == provider; });
}

// A playlist on its way is read on as an HLS channel once whole.
bool TransportStream(const StreamFeed& feed) {
  // An empty head means nothing has come yet, which does not speak against the feed.
  const QByteArray head = feed.Buffer().Head(1);
  return !feed.Buffer().NotTransportStream() &&
         (head.isEmpty() || head[0] == kSync || feed.HoldsPlaylist());
}

void Check() {
  if (!State()) return;
  Ready& ready = *State();
  QSet<QString> refused;
  for (auto entry = ready.feeds.begin(); entry != ready.feeds.end();) {
    if (CameAsPlaylist(*entry->second)) {
      FeedBuffer& buffer = entry->second->Buffer();
      entry->second = ReadyFeed(entry->first, ready.userAgent,
                                HlsStart{buffer.TakeAll(), buffer.Responses().location});
    }
    const StreamFeed& feed = *entry->second;
    const FeedBuffer::End end = feed.Buffer().Ending();
    if (end == FeedBuffer::End::Refused && SaysNoSecondConnection(feed.Buffer().Outcomes())) {
      refused.insert(feed.Provider());
    } else if (end == FeedBuffer::End::Refused || !TransportStream(feed)) {
      ready.unfit.insert(entry->first);
    }
    const bool keep = end == FeedBuffer::End::None && TransportStream(feed);
    entry = keep ? std::next(entry) : ready.feeds.erase(entry);
  }
  for (const QString& provider : refused) Limit(ready, provider);
  if (ready.feeds.empty()) ready.check.stop();
}

}  // namespace

namespace readyfeeds {

void KeepReady(const QList<QByteArray>& addresses) {
  if (!State()) return;
  Ready& ready = *State();
  // Feeds no longer wanted close before new ones connect; an address in both the old and the new
  // list keeps its connection.
  std::erase_if(ready.feeds, [&](const auto& entry) { return !addresses.contains(entry.first); });
  for (const QByteArray& address : addresses) {
    if (ready.feeds.contains(address) || !Keepable(address, ready)) continue;
    ready.feeds.emplace(address, StartReady(address, ready.userAgent));
  }
  if (!ready.feeds.empty()) ready.check.start();
}

std::shared_ptr<StreamFeed> Take(const QByteArray& address, const QByteArray& userAgent) {
  if (!State()) return nullptr;
  Ready& ready = *State();
  ready.userAgent = userAgent;
  // Looks now rather than at the next tick, so that a feed that has just ended is not handed out.
  // The agent is set before, as a playlist turned into an HLS feed here already sends it.
  Check();
  const auto found = ready.feeds.find(address);
  if (found == ready.feeds.end()) return nullptr;
  std::shared_ptr<StreamFeed> feed = std::move(found->second);
  ready.feeds.erase(found);
  feed->KeepReady(false);
  return feed;
}

void PlayingBroke(const QByteArray& address) {
  if (!State()) return;
  Ready& ready = *State();
  const QString provider = ProviderOf(address);
  for (const auto& [readyAddress, feed] : ready.feeds) {
    if (feed->Provider() == provider &&
        feed->MillisecondsOpen() < CurrentFeedTimings().cutOff.count()) {
      Limit(ready, provider);
      return;
    }
  }
}

qsizetype ReadyBytes() {
  qsizetype bytes = 0;
  if (!State()) return bytes;
  for (const auto& [address, feed] : State()->feeds) bytes += feed->Buffer().Held();
  return bytes;
}

}  // namespace readyfeeds
