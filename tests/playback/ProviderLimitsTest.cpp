/*
 * Checks how refused, broken or silent stream connections limit the number of a provider's
 * channels held open in advance. The first tests hand made-up reports straight to a limits object
 * and compare the channels it would still keep. The later ones run local servers and real feeds: a
 * wanted list goes in, the server refuses or breaks connections, and the outcome is read from
 * reports, server counts and the feeds that can be taken. Feed timings, the report listener and
 * the wanted list outlive a single call, so tests set them first and hand back empty ones at the
 * end.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/com/ComLibrary.h"
#include "platform/feeds/FeedTimings.h"
#include "platform/feeds/ReadyFeeds.h"
#include "playback/ProviderLimits.h"
#include "support/streaming/ProviderServer.h"
#include "support/streaming/ScriptedServer.h"
#include "support/streaming/TestMedia.h"

namespace {

using namespace std::chrono_literals;
using streaming::Connection;
using streaming::ScriptedServer;
using streaming::SendDocument;

// Scheme, host and port without a trailing slash: reports name the provider by this string, and
// the channel addresses begin with it.
constexpr char kProvider[] = "http://tv.example:8080";

QString Channel(int number) { return QString("%1/play/%2").arg(kProvider).arg(number); }

// Four channels of the provider and one of another, the most wanted first.
const QStringList kWanted = {Channel(1), Channel(2), "http://other.example/live", Channel(3),
                             Channel(4)};

// Of the first channel, made with `openBeside` other connections to the provider open.
ReadyReport Ended(TransferEnd end, int status, int openBeside) {
  // The trailing empty list is `readyMadeBeside`, which carries numbers just for a playing stream
  // that broke.
  return {ReadyReport::What::Ended, Channel(1).toUtf8(), kProvider, end, status, openBeside, {}};
}

ReadyReport PlayingBroke(std::vector<int> readyMadeBeside) {
  // Each number tells how many connections were open beside a ready one when it was made. The end,
  // status and `openBeside` are fillers here.
  return {
      ReadyReport::What::PlayingBroke, Channel(1).toUtf8(), kProvider, TransferEnd::Finished, 0, 0,
      std::move(readyMadeBeside)};
}

struct LimitCase {
  const char* label;
  ReadyReport report;
  // What `Keepable` must return once the report has been heard. The order counts too, as the lists
  // are compared item by item.
  std::vector<int> kept;  // of kWanted, by place
};

// GoogleTest finds this by its name and prints the label in failure messages instead of the bytes
// of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

QStringList Places(const std::vector<int>& places) {
  QStringList addresses;
  for (const int place : places) addresses << kWanted[place];
  return addresses;
}

const std::vector<int> kAll = {0, 1, 2, 3, 4};
const std::vector<int> kOtherChannels = {1, 2, 3, 4};
const std::vector<int> kOtherProviderOnly = {2};

class ProviderLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ProviderLimitsTest, LimitsAProviderToTheConnectionsItSaidItAllows) {
  ProviderLimits limits;
  const LimitCase& c = GetParam();
  // The expected answer is derived from the case: a report that leaves all five addresses keepable
  // must return false, and one that drops at least one must return true.
  EXPECT_EQ(limits.Heard(c.report), c.kept != kAll) << "a change is told";
  EXPECT_FALSE(limits.Heard(c.report)) << "heard again, nothing changes";
  EXPECT_EQ(limits.Keepable(kWanted), Places(c.kept));
}

// A refusal beside n open connections leaves n - 1 of the provider's channels, as the playing one
// needs a place. Beside 3, channels 1 and 2 stay; beside 1, none does. The other provider's
// address, place 2, stays throughout. A failure that tells nothing about a limit, such as 404 or
// silence with nothing else open, drops channel 1 alone. When several ready connections came
// before a break, the smallest number decides: {2, 1} acts like {1}.
INSTANTIATE_TEST_SUITE_P(
    Reports, ProviderLimitsTest,
    testing::Values(
        LimitCase{"busy_beside_one", Ended(TransferEnd::Refused, 503, 1), kOtherProviderOnly},
        LimitCase{"busy_beside_two", Ended(TransferEnd::Refused, 503, 2), {0, 2}},
        LimitCase{"busy_beside_three", Ended(TransferEnd::Refused, 503, 3), {0, 1, 2}},
        LimitCase{"forbidden_beside_one", Ended(TransferEnd::Refused, 403, 1), kOtherProviderOnly},
        LimitCase{"closed_before_data_beside_two", Ended(TransferEnd::Closed, 0, 2), {0, 2}},
        LimitCase{"silent_beside_one", Ended(TransferEnd::Silent, 0, 1), kOtherProviderOnly},
        LimitCase{"no_such_channel", Ended(TransferEnd::Refused, 404, 1), kOtherChannels},
        LimitCase{"login_asked_for", Ended(TransferEnd::Refused, 401, 1), kOtherChannels},
        LimitCase{"certificate_fails", Ended(TransferEnd::Insecure, 0, 1), kOtherChannels},
        LimitCase{"unreachable", Ended(TransferEnd::Unreachable, 0, 1), kOtherChannels},
        LimitCase{"silent_alone", Ended(TransferEnd::Silent, 0, 0), kOtherChannels},
        LimitCase{"busy_alone", Ended(TransferEnd::Refused, 503, 0), kOtherChannels},
        LimitCase{"ended_after_its_stream", Ended(TransferEnd::Finished, 0, 1), kAll},
        LimitCase{"no_transport_stream",
                  {ReadyReport::What::NoTransportStream,
                   Channel(1).toUtf8(),
                   kProvider,
                   TransferEnd::Finished,
                   0,
                   1,
                   {}},
                  kOtherChannels},
        LimitCase{"playing_cut_off_after_a_ready_connection", PlayingBroke({1}),
                  kOtherProviderOnly},
        LimitCase{"playing_cut_off_after_a_second_ready_connection", PlayingBroke({2}), {0, 2}},
        LimitCase{"playing_cut_off_after_two_ready_connections", PlayingBroke({2, 1}),
                  kOtherProviderOnly},
        LimitCase{"playing_broke_with_nothing_made_lately", PlayingBroke({}), kAll}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.label; });

TEST(ProviderLimitsLearning, ALimitLearnedIsLoweredButNeverRaised) {
  ProviderLimits limits;
  EXPECT_TRUE(limits.Heard(Ended(TransferEnd::Refused, 503, 3)));
  EXPECT_FALSE(limits.Heard(Ended(TransferEnd::Refused, 503, 4)));
  // A 3 equals the limit already learned, so nothing changes; the 2 that follows lowers it and
  // leaves one channel of the provider instead of two.
  EXPECT_FALSE(limits.Heard(PlayingBroke({3})));
  EXPECT_EQ(limits.Keepable(kWanted), Places({0, 1, 2}));
  EXPECT_TRUE(limits.Heard(PlayingBroke({2})));
  EXPECT_EQ(limits.Keepable(kWanted), Places({0, 2}));
}

// Null packets of a transport stream, sent slowly for as long as the client reads; `ended` is
// set once the client has gone.
ScriptedServer::Reply SlowTransportStream(const std::shared_ptr<std::atomic<bool>>& ended) {
  // The handler holds its own share of the flag, so the flag stays valid however long the
  // connection lasts.
  return [ended](Connection& connection, const QByteArray&) {
    QByteArray packet(188, '\xff');
    packet[0] = 0x47;
    // With the next byte left at 0xff this gives packet identifier 0x1fff, the one reserved for
    // null packets.
    packet[1] = 0x1f;
    packet[3] = 0x10;
    if (connection.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n")) {
      // Ten packets are 1880 bytes, sent about every 20 ms. A failed send or a wait cut short ends
      // the loop, and the flag is then set, as it is when the headers could not be sent.
      while (connection.Send(packet.repeated(10)) &&
             connection.WaitUntil(streaming::Clock::now() + 20ms)) {
      }
    }
    *ended = true;
    return false;
  };
}

struct NeighbourCase {
  const char* label;
  QByteArray status;  // of the neighbour that fails
  bool othersKept;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.label; }

class ReadyLimitsTest : public testing::TestWithParam<NeighbourCase> {
 protected:
  ReadyLimitsTest() { CoInitialize(nullptr); }
  ~ReadyLimitsTest() override { CoUninitialize(); }
};

// One neighbour fails while another of its provider is kept ready.
TEST_P(ReadyLimitsTest, AFailingNeighbourTakesItsProvidersOtherChannelsOnlyWhenItSaysSo) {
  FeedTimings timings = CurrentFeedTimings();
  // Just this timing is shortened; the others keep their current values.
  timings.check = 20ms;
  SetFeedTimings(timings);
  ScriptedServer server;
  const auto aliveEnded = std::make_shared<std::atomic<bool>>(false);
  server.On("/live/1", SlowTransportStream(aliveEnded));
  const QByteArray status = GetParam().status;
  server.On("/live/2", [status](Connection& connection, const QByteArray&) {
    return SendDocument(connection, status, {});
  });
  const QString alive = server.Url("/live/1");
  KeepAllowedReady({alive, server.Url("/live/2")});
  // Both channels must have been asked for before the outcome is judged, or the surviving one
  // could look kept merely because its neighbour had not failed yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() >= 2; }, 10000));
  if (GetParam().othersKept) {
    // This wait is meant to run out: the connection has to stay open for the whole second. The
    // other branch returns as soon as the connection ends.
    EXPECT_FALSE(QTest::qWaitFor([&] { return aliveEnded->load(); }, 1000));
    const auto feed = readyfeeds::Take(alive.toUtf8(), "efir-test");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->Buffer().Ending(), FeedBuffer::End::None);
  } else {
    EXPECT_TRUE(QTest::qWaitFor([&] { return aliveEnded->load(); }, 10000));
    EXPECT_EQ(readyfeeds::Take(alive.toUtf8(), "efir-test"), nullptr);
  }
  // Empties the wanted list while the local server still exists.
  KeepAllowedReady({});
  SetFeedTimings({});
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, ReadyLimitsTest,
    testing::Values(NeighbourCase{"no_such_channel", "404 Not Found", true},
                    NeighbourCase{"login_asked_for", "401 Unauthorized", true},
                    NeighbourCase{"no_second_connection", "503 Service Unavailable", false}),
    [](const testing::TestParamInfo<NeighbourCase>& info) { return info.param.label; });

struct BreakCase {
  const char* label;
  std::chrono::milliseconds cutOff;
  // The first connection is made with none beside it and the second with one, hence {0, 1}. The
  // second counts although it was refused. A cut-off of 0 ms leaves neither recent enough.
  std::vector<int> readyMadeBeside;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.label; }

class PlayingBreakTest : public testing::TestWithParam<BreakCase> {};

// Two ready connections to a provider, the second refused, and then its playing stream breaks.
TEST_P(PlayingBreakTest, TellsTheReadyConnectionsMadeWithinTheCutOffTimeEndedOrNot) {
  FeedTimings timings = CurrentFeedTimings();
  timings.check = 20ms;
  timings.cutOff = GetParam().cutOff;
  SetFeedTimings(timings);
  ScriptedServer server;
  server.On("/live/1", SlowTransportStream(std::make_shared<std::atomic<bool>>(false)));
  server.On("/live/2", [](Connection& connection, const QByteArray&) {
    return SendDocument(connection, "503 Service Unavailable", {});
  });
  std::vector<ReadyReport> heard;
  // The listener refers to the local `heard`, so it has to be replaced before the test returns.
  readyfeeds::OnReport([&heard](const ReadyReport& report) { heard.push_back(report); });
  readyfeeds::KeepReady({server.Url("/live/1").toUtf8(), server.Url("/live/2").toUtf8()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 10000)) << "the refusal";
  EXPECT_EQ(heard.front().openBeside, 1) << "made once the first had its answer";

  // This address is neither kept ready nor served; it shares the server with the two that are, and
  // that ties the break to them.
  readyfeeds::PlayingBroke(server.Url("/live/3").toUtf8());
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 10000));
  EXPECT_EQ(heard.back().what, ReadyReport::What::PlayingBroke);
  EXPECT_EQ(heard.back().readyMadeBeside, GetParam().readyMadeBeside);
  readyfeeds::KeepReady({});
  readyfeeds::OnReport({});
  SetFeedTimings({});
}

INSTANTIATE_TEST_SUITE_P(CutOff, PlayingBreakTest,
                         testing::Values(BreakCase{"made_within_it", 1min, {0, 1}},
                                         BreakCase{"made_before_it", 0ms, {}}),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                           return info.param.label;
                         });

class CountedProviderTest : public testing::TestWithParam<int> {
 protected:
  CountedProviderTest() {
    CoInitialize(nullptr);
    FeedTimings timings = CurrentFeedTimings();
    timings.check = 20ms;
    SetFeedTimings(timings);
  }
  ~CountedProviderTest() override {
    // Ready feeds are let go before COM is uninitialised, also when a failed assertion has ended
    // the test early.
    KeepAllowedReady({});
    SetFeedTimings({});
    CoUninitialize();
  }
};

// Nothing plays: all but one of the connections the provider allows may be kept ready.
TEST_P(CountedProviderTest, KeepsTheMostWantedReadyWithinTheConnectionsTheProviderAllows) {
  const int allowed = GetParam();
  const streaming::ProviderServer server(testmedia::BroadcastClips(4), allowed);
  QStringList wanted;
  for (int channel = 0; channel < server.Channels(); ++channel) wanted << server.Url(channel);
  KeepAllowedReady(wanted);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Refusals() > 0; }, 10000));
  // With 3 allowed, three connections open and the fourth is refused. One of the three is then
  // given up for a channel that may play, which leaves two.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Open() == allowed - 1; }, 10000));
  // The refused connection is counted here but not in `MostOpen`: with 3 allowed, the two read 4
  // and 3.
  EXPECT_EQ(server.Connections(), allowed + 1)
      << "one after the other, up to the first refused, and none after it";
  EXPECT_EQ(server.Refusals(), 1);
  EXPECT_EQ(server.MostOpen(), allowed);

  // Asking again for the same list must not bring a new attempt at the channels beyond the limit.
  KeepAllowedReady(wanted);
  for (int channel = 0; channel < server.Channels(); ++channel) {
    const auto feed = readyfeeds::Take(wanted[channel].toUtf8(), "efir-test");
    // With 3 allowed, channels 0 and 1 give a feed and channels 2 and 3 give null.
    EXPECT_EQ(feed != nullptr, channel < allowed - 1) << "channel " << channel;
    if (feed) {
      EXPECT_TRUE(feed->Buffer().Arrived()) << "channel " << channel;
    }
  }
  EXPECT_EQ(server.Refusals(), 1) << "the limit learned holds";
}

// The number allowed must stay below the four channels, since the test waits for a refusal that
// would otherwise not come.
INSTANTIATE_TEST_SUITE_P(Allowed, CountedProviderTest, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "_connections";
                         });

}  // namespace
