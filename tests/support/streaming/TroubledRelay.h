#pragma once

#include <QString>
#include <chrono>
#include <memory>

namespace streaming {

class Listener;
class TroubleSchedule;

// What a troubled relay does to the stream it passes on.
struct Trouble {
  // The stream goes out in bursts, each of what came in since the last one; the pauses
  // between them are drawn between these two.
  std::chrono::milliseconds shortestHold{50};
  std::chrono::milliseconds longestHold{400};
  // Now and then nothing goes out for this long; then everything held goes out at once.
  std::chrono::milliseconds outage{1500};
  // How often an outage comes by itself, counted from the relay's start; zero for never.
  std::chrono::milliseconds outageEvery{0};
};

// A TV channel over HTTP, reached through a troubled relay: the channel plays an MPEG-TS file
// out in real time from the relay's start, as TsBroadcaster does, and the relay passes it on
// to every client the same way, in bursts and with outages on one schedule drawn from a fixed
// seed, so that two relays made alike trouble their clients alike.
class TroubledRelay {
 public:
  TroubledRelay(const QString& clip, const Trouble& trouble);
  ~TroubledRelay();
  TroubledRelay(const TroubledRelay&) = delete;
  TroubledRelay& operator=(const TroubledRelay&) = delete;
  QString Url() const;  // http://127.0.0.1:PORT/relay.ts

  // An outage from now on, of the trouble's length.
  void BreakOff();

 private:
  std::shared_ptr<TroubleSchedule> schedule_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace streaming
