#include "support/streaming/TroubledRelay.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

#include "support/streaming/Listener.h"
#include "support/streaming/PlayOut.h"
#include "support/streaming/TsTimeline.h"

namespace streaming {

// When the relay lets the data that came in by a moment go out: at the next burst after it,
// later if an outage holds that burst back.
class TroubleSchedule {
 public:
  TroubleSchedule(const Trouble& trouble, Clock::time_point start)
      : trouble_(trouble), start_(start), bursts_{start} {}

  Clock::time_point Start() const { return start_; }

  Clock::time_point ReleaseOf(Clock::time_point came) {
    const std::lock_guard lock(mutex_);
    while (bursts_.back() < came) bursts_.push_back(bursts_.back() + Pause());
    return PastOutages(*std::lower_bound(bursts_.begin(), bursts_.end(), came));
  }

  void BreakOff(Clock::time_point when) {
    const std::lock_guard lock(mutex_);
    breaks_.push_back(when);
  }

 private:
  Clock::duration Pause() {
    std::uniform_int_distribution<long long> pause(trouble_.shortestHold.count(),
                                                   trouble_.longestHold.count());
    return std::chrono::milliseconds(pause(random_));
  }

  // The end of the outage that `when` falls in, if it does; `when` itself otherwise.
  Clock::time_point PastOutages(Clock::time_point when) const {
    for (bool moved = true; moved;) {
      moved = false;
      for (const Clock::time_point begin : Outages(when)) {
        if (when >= begin && when < begin + trouble_.outage) {
          when = begin + trouble_.outage;
          moved = true;
        }
      }
    }
    return when;
  }

  // The outages that may hold `when` back: the periodic one before it and the ones asked for.
  std::vector<Clock::time_point> Outages(Clock::time_point when) const {
    std::vector<Clock::time_point> outages = breaks_;
    if (trouble_.outageEvery.count() > 0 && when > start_) {
      const auto periods = (when - start_) / trouble_.outageEvery;
      if (periods > 0) outages.push_back(start_ + periods * trouble_.outageEvery);
    }
    return outages;
  }

  const Trouble trouble_;
  const Clock::time_point start_;
  std::mutex mutex_;
  std::mt19937 random_{21};
  std::vector<Clock::time_point> bursts_;
  std::vector<Clock::time_point> breaks_;
};

namespace {

// Plays the channel out to one client through the relay's schedule, from the moment it joined.
void Relay(Connection& connection, const TsTimeline& timeline, TroubleSchedule& schedule) {
  if (connection.ReadRequest().isEmpty() || !connection.Send(TsResponseHead())) return;
  const PlayOutSink sink{
      [&](Clock::time_point due) {
        // An outage that begins meanwhile holds back what waits.
        for (auto release = schedule.ReleaseOf(due); release > Clock::now();
             release = schedule.ReleaseOf(due)) {
          if (!connection.WaitUntil(release)) return false;
        }
        return true;
      },
      [&](const char* bytes, size_t length) { return connection.Send(bytes, length); }};
  PlayOut(sink, timeline, schedule.Start(), PositionAt(timeline, schedule.Start(), Clock::now()),
          Clock::time_point::max());
}

}  // namespace

TroubledRelay::TroubledRelay(const QString& clip, const Trouble& trouble)
    : schedule_(std::make_shared<TroubleSchedule>(trouble, Clock::now())),
      listener_(std::make_unique<Listener>([timeline = std::make_shared<const TsTimeline>(clip),
                                            schedule = schedule_](Connection& connection) {
        Relay(connection, *timeline, *schedule);
      })) {}

TroubledRelay::~TroubledRelay() = default;

QString TroubledRelay::Url() const {
  return QString("http://127.0.0.1:%1/relay.ts").arg(listener_->Port());
}

void TroubledRelay::BreakOff() { schedule_->BreakOff(Clock::now()); }

}  // namespace streaming
