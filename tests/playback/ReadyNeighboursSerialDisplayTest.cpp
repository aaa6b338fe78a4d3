#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "app/CurrentChannel.h"
#include "playback/PlaybackGraph.h"
#include "playback/ReadyNeighbours.h"
#include "support/DialogWatcher.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

using namespace std::chrono_literals;
using streaming::ProviderServer;
using Allowance = streaming::ProviderServer::Allowance;

constexpr int kChannels = 4;
constexpr int kPictureMs = 8000;
// Long enough for the neighbours to have been made ready and their first bytes to have come.
constexpr int kReadyMs = 4000;
// A channel cut off by its provider plays again within this much after its join's own limit.
constexpr double kOursAfterRejoin = 0.5;

// Whether the playing stream, once it has started to move on, does so without a stop for
// 1.5 s. A stream may stand at its first picture for a moment while its sound starts.
bool PlaysOn();

bool PictureShows(PlaybackWindow& window, int milliseconds) {
  return WaitFor([&] { return picturecheck::ShowsTestPattern(window.VideoArea()); }, milliseconds);
}

// The stops of the playing stream while it is watched: spans in which its position does not
// move on. A picture that moves on for less than half a second between two has not come back:
// the two are one stop.
struct Stops {
  int count = 0;
  double longestSeconds = 0;
};

// Watches the position for `milliseconds`; a stop is a span of more than `stillMs` without a
// move.
Stops WatchStops(int milliseconds, qint64 stillMs = 300) {
  constexpr qint64 kBackMs = 500;
  Stops stops;
  double last = -2;
  QElapsedTimer watch;
  watch.start();
  qint64 lastMove = 0;
  qint64 stopFrom = 0;
  qint64 resumedAt = -kBackMs - stillMs;
  bool stopped = false;
  const auto record = [&](qint64 until) {
    stops.longestSeconds =
        std::max(stops.longestSeconds, static_cast<double>(until - stopFrom) / 1000.0);
  };
  while (watch.elapsed() < milliseconds) {
    const double now = PlaybackWindow::Position();
    const qint64 at = watch.elapsed();
    if (now != last && now >= 0) {
      last = now;
      if (stopped) record(at);
      if (std::exchange(stopped, false)) resumedAt = at;
      lastMove = at;
    } else if (!stopped && at - lastMove > stillMs) {
      stopped = true;
      if (at - resumedAt >= stillMs + kBackMs) {
        ++stops.count;
        stopFrom = lastMove;
      }
    }
    QTest::qWait(20);
  }
  if (stopped) record(watch.elapsed());
  return stops;
}

// Whether the stream's position moves on by `seconds` within 4 s.
bool Moves(double seconds) {
  double first = -1;
  return WaitFor(
      [&] {
        const double now = PlaybackWindow::Position();
        if (first < 0) first = now;
        return first >= 0 && now > first + seconds;
      },
      4000);
}

bool PlaysOn() { return Moves(0.2) && WatchStops(1500).count == 0; }

// A provider's channels in the window's list, rows 1 to kChannels.
class ProviderTest : public testing::Test {
 protected:
  // 30 s clips, so that no test sees one loop back to its start, which the engine takes for a
  // stop of its own.
  explicit ProviderTest(Allowance allowance)
      : server_(testmedia::BroadcastClips(kChannels), allowance) {
    FillList();
  }
  explicit ProviderTest(int mostAtOnce)
      : server_(testmedia::BroadcastClips(kChannels), mostAtOnce) {
    FillList();
  }

  void FillList() {
    Entries entries;
    for (int channel = 0; channel < kChannels; ++channel)
      entries.emplace_back(QString("Канал %1").arg(channel + 1), server_.Url(channel));
    window_.Fill(entries);
  }

  // Plays the channel on `row` until its picture shows.
  // The picture shows and the stream moves: a cold start shows its first key frame before.
  void Play(int row) {
    window_.ChooseRow(row);
    ASSERT_TRUE(PictureShows(window_, kPictureMs)) << "row " << row;
    ASSERT_TRUE(Moves(0)) << "row " << row;
  }

  ProviderServer server_;
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

class GenerousProviderTest : public ProviderTest {
 protected:
  GenerousProviderTest() : ProviderTest(Allowance::Many) {}
};

TEST_F(GenerousProviderTest, ColdSwitchesOpenOneConnectionEach) {
  const auto ready = std::exchange(NeighboursReadyAfter, std::chrono::hours(1));
  for (const int row : {1, 2, 3, 2, 4}) {
    const int before = server_.Connections();
    Play(row);
    EXPECT_TRUE(PlaysOn()) << "row " << row;
    QTest::qWait(300);  // a second connection would have come by now
    EXPECT_EQ(server_.Connections(), before + 1) << "row " << row;
  }
  NeighboursReadyAfter = ready;
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(GenerousProviderTest, NeighboursAreReadyAndASwitchToOneOpensNoConnection) {
  Play(2);
  ASSERT_TRUE(WaitFor([&] { return server_.Open() == 3; }, kReadyMs))
      << "rows 1 and 3 beside the playing one";
  QTest::qWait(1500);  // a key frame has come on each

  const int before = server_.Connections();
  QElapsedTimer sinceClick;
  sinceClick.start();
  window_.ChooseRow(3);
  ASSERT_TRUE(PictureShows(window_, kPictureMs));
  EXPECT_LT(sinceClick.elapsed(), 600) << "a ready channel shows its picture at once";
  EXPECT_EQ(server_.Connections(), before) << "the ready connection is the one that plays";
  EXPECT_TRUE(PlaysOn());

  // Row 4 is the next one down, and row 2 the one just left.
  EXPECT_TRUE(
      WaitFor([&] { return server_.Open() == 3 && server_.Connections() == before + 2; }, kReadyMs))
      << server_.Open() << " open, " << server_.Connections() - before << " new";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

class OneConnectionProviderTest : public ProviderTest {
 protected:
  OneConnectionProviderTest() : ProviderTest(Allowance::OneAtATime) {}
};

TEST_F(OneConnectionProviderTest, EveryChannelPlaysAndTheRefusalIsLearned) {
  Play(2);
  ASSERT_TRUE(WaitFor([&] { return server_.Refusals() > 0; }, kReadyMs));
  EXPECT_TRUE(PlaysOn()) << "the playing channel goes on";

  const int refusals = server_.Refusals();
  for (const int row : {3, 4, 3, 1}) {
    Play(row);
    QTest::qWait(2500);
    EXPECT_EQ(server_.Open(), 1) << "row " << row;
  }
  EXPECT_EQ(server_.Refusals(), refusals) << "no ready connection is tried again";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

class NewestOnlyProviderTest : public ProviderTest {
 protected:
  NewestOnlyProviderTest() : ProviderTest(Allowance::NewestOnly) {}
};

TEST_F(NewestOnlyProviderTest, PlayingChannelComesBackAtOnceAndNoNeighbourIsKeptReady) {
  Play(2);
  const int before = server_.Connections();
  const auto start = streaming::Clock::now();
  const Stops stops = WatchStops(2000 + kReadyMs);
  EXPECT_GT(server_.Connections(), before) << "a ready connection was tried";
  EXPECT_LE(stops.count, 1);
  // The channel joined again waits for its next key frame, as any join does (up to a key-frame
  // interval, 1 s here); what lies beyond that is ours.
  const auto rejoin = server_.Joins(1).FirstSince(start);
  ASSERT_TRUE(rejoin && rejoin->keyFrameSent);
  const double limit =
      std::chrono::duration<double>(*rejoin->keyFrameSent - rejoin->connected).count();
  EXPECT_LE(stops.longestSeconds - limit, kOursAfterRejoin)
      << "stopped " << stops.longestSeconds << " s, the join's limit " << limit << " s";
  EXPECT_TRUE(PlaysOn());

  const int afterLearning = server_.Connections();
  for (const int row : {3, 4}) {
    Play(row);
    EXPECT_TRUE(PlaysOn()) << "row " << row;
    QTest::qWait(2500);
  }
  EXPECT_EQ(server_.Connections(), afterLearning + 2) << "one per switch, none kept ready";
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

// One step up or down the list, as a channel key takes it, and the connections it opens.
struct Step {
  int direction;
  int row;
  int newConnections;
};

struct CountedCase {
  int allowed;
  std::vector<Step> steps;  // after the first, which learns the limit
};

void PrintTo(const CountedCase& c, std::ostream* os) { *os << c.allowed << " connections"; }

// A provider that answers 503 to a connection beyond the number it allows at once.
class CountedProviderTest : public ProviderTest, public testing::WithParamInterface<CountedCase> {
 protected:
  CountedProviderTest() : ProviderTest(GetParam().allowed) {}
  ~CountedProviderTest() override { NeighboursReadyAfter = steadyAfter_; }

  // Goes to the row as a channel key does, from the one playing.
  void StepTo(int direction, int row) {
    const QString left = CurrentChannelUrl;
    Play(row);
    ChannelCare->Arrived(direction, left);
  }

  // Only the way of travel asks for channels to be kept ready.
  std::chrono::milliseconds steadyAfter_ =
      std::exchange(NeighboursReadyAfter, std::chrono::hours(1));
};

TEST_P(CountedProviderTest, TheWayOfTravelIsKeptReadyWithinTheLearnedLimit) {
  const int allowed = GetParam().allowed;
  Play(1);
  StepTo(1, 2);
  // The next two down and the one left are asked for; the first beyond the limit is refused.
  ASSERT_TRUE(WaitFor([&] { return server_.Refusals() > 0; }, kReadyMs));
  ASSERT_TRUE(WaitFor([&] { return server_.Open() == allowed; }, kReadyMs));
  for (const Step& step : GetParam().steps) {
    const int before = server_.Connections();
    StepTo(step.direction, step.row);
    EXPECT_TRUE(WaitFor(
        [&] {
          return server_.Open() == allowed && server_.Connections() == before + step.newConnections;
        },
        kReadyMs))
        << "to row " << step.row << ": " << server_.Open() << " open, "
        << server_.Connections() - before << " new";
    EXPECT_TRUE(PlaysOn()) << "row " << step.row;
  }
  EXPECT_EQ(server_.Refusals(), 1) << "no connection beyond the limit once it is learned";
  EXPECT_EQ(server_.MostOpen(), allowed);
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

// A ready channel plays without a new connection; the ones kept ready are those ahead, the
// next first: with 2 connections only the next one, with 3 the one after it too.
INSTANTIATE_TEST_SUITE_P(
    Allowed, CountedProviderTest,
    testing::Values(CountedCase{2, {{1, 3, 1}, {1, 4, 1}, {-1, 3, 2}, {-1, 2, 1}}},
                    CountedCase{3, {{1, 3, 1}, {1, 4, 1}, {-1, 3, 1}, {-1, 2, 1}}}),
    [](const testing::TestParamInfo<CountedCase>& info) {
      return std::to_string(info.param.allowed) + "_connections";
    });

// Channels of an HLS provider, rows 1 to 3: one live channel under three addresses, the middle
// one without a suffix. Its segments last 2 s: a refresh comes no sooner than a second after
// the fetch before it.
class HlsProviderTest : public testing::Test {
 protected:
  static constexpr auto kShortestRefresh = 800ms;

  HlsProviderTest() {
    window_.Fill({{"HLS 1", server_.ChannelUrl("a", true)},
                  {"HLS 2", server_.ChannelUrl("b", false)},
                  {"HLS 3", server_.ChannelUrl("c", true)}});
  }

  int Requests(const QString& channel, bool playlist) const {
    int count = 0;
    for (const streaming::HlsServer::Request& request : server_.Requests())
      count += request.channel == channel && request.playlist == playlist ? 1 : 0;
    return count;
  }

  // Switches to the ready channel on `row` just after one of its refreshes, so that a fetch
  // the switch made would come too soon after it to be a refresh; the picture shows at once.
  void SwitchToReady(int row, const QString& channel) {
    ASSERT_TRUE(WaitFor([&] { return Requests(channel, false) > 0; }, kReadyMs + 2000))
        << "its last segment is fetched";
    const int fetched = Requests(channel, true);
    ASSERT_TRUE(WaitFor([&] { return Requests(channel, true) > fetched; }, 3000));
    QElapsedTimer sinceClick;
    sinceClick.start();
    window_.ChooseRow(row);
    ASSERT_TRUE(PictureShows(window_, kPictureMs));
    EXPECT_LT(sinceClick.elapsed(), 600) << "a ready channel shows its picture at once";
    EXPECT_TRUE(PlaysOn());
    std::optional<streaming::Clock::time_point> last;
    for (const streaming::HlsServer::Request& request : server_.Requests()) {
      if (request.channel != channel || !request.playlist) continue;
      if (last) {
        EXPECT_GE(request.when - *last, kShortestRefresh) << "a fetch beyond the refreshes";
      }
      last = request.when;
    }
  }

  streaming::HlsServer server_{2, 0};
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

TEST_F(HlsProviderTest, AReadyNeighbourShowsItsPictureAtOnceAndIsFetchedOnlyByItsRefreshes) {
  window_.ChooseRow(1);
  ASSERT_TRUE(PictureShows(window_, kPictureMs));
  SwitchToReady(2, "b");
  SwitchToReady(3, "c");
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(HlsProviderTest, NothingIsKeptReadyForAProviderThatRefusesAFetch) {
  server_.SetRefused("b", true);
  window_.ChooseRow(1);
  ASSERT_TRUE(PictureShows(window_, kPictureMs));
  ASSERT_TRUE(WaitFor([&] { return Requests("b", true) > 0; }, kReadyMs)) << "a ready fetch";
  server_.SetRefused("b", false);
  EXPECT_TRUE(PlaysOn()) << "the playing channel goes on";

  const int afterRefusal = Requests("b", true);
  window_.ChooseRow(3);
  ASSERT_TRUE(PictureShows(window_, kPictureMs));
  QTest::qWait(static_cast<int>(NeighboursReadyAfter.count()) + kReadyMs);
  EXPECT_EQ(Requests("b", true), afterRefusal) << "no neighbour is kept ready on that provider";
  EXPECT_TRUE(PlaysOn());
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

}  // namespace
