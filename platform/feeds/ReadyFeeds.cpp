#include "platform/feeds/ReadyFeeds.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "platform/feeds/FeedTimings.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/StreamAddress.h"
#include "platform/ts/TsStartPoint.h"

namespace {

// A ready connection made lately, for a break of the playing stream it may have caused.
struct Made {
  QString provider;
  std::chrono::steady_clock::time_point when;
  int openBeside = 0;
};

struct Ready {
  std::map<QByteArray, std::shared_ptr<StreamFeed>> feeds;
  std::vector<Made> made;
  // Wanted, the most wanted first, but not made yet: an earlier ready connection to their
  // provider has had no answer.
  QList<QByteArray> waiting;
  QByteArray userAgent;
  QTimer check;
  std::function<void(const ReadyReport&)> hear;
  // The providers of reports told and not yet heard, by count: what the caller hears may
  // change what is wanted of them.
  std::map<QString, int> unheard;
  // The address of the stream that plays, which is never kept ready beside it.
  QByteArray playing;
};

void Check();
void StartWaiting();

std::unique_ptr<Ready> ready;
bool ended = false;

void End() {
  ready.reset();
  ended = true;
}

// Null once the application has ended.
Ready* State() {
  if (!ready && !ended) {
    ready = std::make_unique<Ready>();
    QObject::connect(&ready->check, &QTimer::timeout, &ready->check, Check);
    // The feeds end with the application, while their network thread may still run.
    qAddPostRoutine(End);
  }
  return ready.get();
}

// Told once the caller's own calls have returned: the one who hears may keep others ready.
void Tell(ReadyReport report) {
  Ready* state = State();
  if (!state || !state->hear) return;
  ++state->unheard[report.provider];
  QMetaObject::invokeMethod(
      &state->check,
      [report = std::move(report)] {
        if (!State()) return;
        if (--State()->unheard[report.provider] == 0) State()->unheard.erase(report.provider);
        if (State()->hear) State()->hear(report);
        StartWaiting();
      },
      Qt::QueuedConnection);
}

// Those made within the cut-off time.
std::vector<Made>& LatelyMade(Ready& ready) {
  const auto since = std::chrono::steady_clock::now() - CurrentFeedTimings().cutOff;
  std::erase_if(ready.made, [since](const Made& made) { return made.when < since; });
  return ready.made;
}

std::shared_ptr<StreamFeed> ReadyFeed(const QByteArray& address, const QByteArray& userAgent,
                                      const std::optional<HlsStart>& hls) {
  auto feed = hls ? std::make_shared<StreamFeed>(address, userAgent, *hls)
                  : std::make_shared<StreamFeed>(address, userAgent);
  if (State()) {
    LatelyMade(*State()).push_back(
        {feed->Provider(), std::chrono::steady_clock::now(), feed->OpenBeside()});
  }
  feed->KeepReady(true);
  // Its first bytes, or its end, let the next ready connection to its provider be made.
  feed->Buffer().OnChange([answered = std::make_shared<std::atomic_flag>()] {
    QCoreApplication* application = QCoreApplication::instance();
    if (application && !answered->test_and_set())
      QMetaObject::invokeMethod(application, StartWaiting, Qt::QueuedConnection);
  });
  return feed;
}

// A ready connection that brought a playlist is read on as an HLS channel from it; one named
// as a playlist is one from the start.
std::shared_ptr<StreamFeed> StartReady(const QByteArray& address, const QByteArray& userAgent) {
  const bool named = IsPlaylistName(QString::fromUtf8(address));
  return ReadyFeed(address, userAgent, named ? std::optional<HlsStart>(HlsStart{}) : std::nullopt);
}

bool CameAsPlaylist(const StreamFeed& feed) {
  return feed.Buffer().Ending() == FeedBuffer::End::Finished && feed.HoldsPlaylist();
}

// A playlist on its way is read on as an HLS channel once whole.
bool TransportStream(const StreamFeed& feed) {
  const QByteArray head = feed.Buffer().Head(1);
  return !feed.Buffer().NotTransportStream() &&
         (head.isEmpty() || head[0] == TsStartPoint::kSync || feed.HoldsPlaylist());
}

// Whether a ready connection to `provider` has had no answer yet, or what came of one is yet
// to be heard. Ready connections to one provider are made one after the other, so that each
// knows how many were open beside it when the provider took or refused it.
bool Unanswered(const Ready& ready, const QString& provider) {
  return ready.unheard.contains(provider) ||
         std::ranges::any_of(ready.feeds, [&provider](const auto& entry) {
           return entry.second->Provider() == provider && !entry.second->Buffer().Arrived();
         });
}

void StartWaiting() {
  if (!State()) return;
  Ready& ready = *State();
  for (auto address = ready.waiting.begin(); address != ready.waiting.end();) {
    if (Unanswered(ready, ProviderOf(*address))) {
      ++address;
      continue;
    }
    ready.feeds.emplace(*address, StartReady(*address, ready.userAgent));
    address = ready.waiting.erase(address);
  }
  if (!ready.feeds.empty() && !ready.check.isActive())
    ready.check.start(CurrentFeedTimings().check);
}

void Check() {
  if (!State()) return;
  // Before the ends below are told: what the caller hears may change what is wanted.
  StartWaiting();
  Ready& ready = *State();
  for (auto entry = ready.feeds.begin(); entry != ready.feeds.end();) {
    if (CameAsPlaylist(*entry->second)) {
      FeedBuffer& buffer = entry->second->Buffer();
      entry->second = ReadyFeed(entry->first, ready.userAgent,
                                HlsStart{buffer.TakeAll(), buffer.Responses().location});
    }
    const StreamFeed& feed = *entry->second;
    const FeedBuffer::End end = feed.Buffer().Ending();
    const FeedOutcome outcome = feed.Buffer().Outcomes();
    if (end != FeedBuffer::End::None) {
      Tell({ReadyReport::What::Ended,
            entry->first,
            feed.Provider(),
            outcome.end,
            outcome.status,
            feed.OpenBeside(),
            {}});
    } else if (!TransportStream(feed)) {
      Tell({ReadyReport::What::NoTransportStream,
            entry->first,
            feed.Provider(),
            outcome.end,
            0,
            feed.OpenBeside(),
            {}});
    }
    const bool keep = end == FeedBuffer::End::None && TransportStream(feed);
    entry = keep ? std::next(entry) : ready.feeds.erase(entry);
  }
  if (ready.feeds.empty() && ready.waiting.empty()) ready.check.stop();
}

}  // namespace

namespace readyfeeds {

void KeepReady(const QList<QByteArray>& addresses) {
  if (!State()) return;
  Ready& ready = *State();
  // Those let go are closed before any other is made.
  std::erase_if(ready.feeds, [&](const auto& entry) { return !addresses.contains(entry.first); });
  ready.waiting.clear();
  for (const QByteArray& address : addresses) {
    if (!ready.feeds.contains(address) && address != ready.playing &&
        IsHttpAddress(QString::fromUtf8(address)))
      ready.waiting.append(address);
  }
  StartWaiting();
}

std::shared_ptr<StreamFeed> Take(const QByteArray& address, const QByteArray& userAgent) {
  if (!State()) return nullptr;
  Ready& ready = *State();
  ready.userAgent = userAgent;
  ready.playing = address;
  // The switch's own connection comes first: those still waiting were wanted beside the
  // channel left, and the channel switched to asks for its own.
  ready.waiting.clear();
  Check();
  const auto found = ready.feeds.find(address);
  if (found == ready.feeds.end()) return nullptr;
  std::shared_ptr<StreamFeed> feed = std::move(found->second);
  ready.feeds.erase(found);
  feed->KeepReady(false);
  feed->Buffer().OnChange({});
  return feed;
}

void PlayingBroke(const QByteArray& address) {
  if (!State()) return;
  const QString provider = ProviderOf(address);
  std::vector<int> readyMadeBeside;
  for (const Made& made : LatelyMade(*State())) {
    if (made.provider == provider) readyMadeBeside.push_back(made.openBeside);
  }
  Tell({ReadyReport::What::PlayingBroke, address, provider, TransferEnd::Finished, 0, 0,
        std::move(readyMadeBeside)});
}

void OnReport(std::function<void(const ReadyReport&)> hear) {
  if (State()) State()->hear = std::move(hear);
}

qsizetype ReadyBytes() {
  qsizetype bytes = 0;
  if (!State()) return bytes;
  for (const auto& [address, feed] : State()->feeds) bytes += feed->Buffer().Held();
  return bytes;
}

}  // namespace readyfeeds
