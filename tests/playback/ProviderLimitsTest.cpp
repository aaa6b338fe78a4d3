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
#include "support/streaming/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using streaming::Connection;
using streaming::ScriptedServer;
using streaming::SendDocument;

constexpr char kChannel[] = "http://tv.example:8080/play/1";
constexpr char kOtherChannel[] = "http://tv.example:8080/play/2";
constexpr char kProvider[] = "http://tv.example:8080";

ReadyReport Ended(TransferEnd end, int status, bool concurrent) {
  return {ReadyReport::What::Ended, kChannel, kProvider, end, status, concurrent, std::nullopt};
}

struct LimitCase {
  const char* label;
  ReadyReport report;
  bool channelKept;
  bool providerKept;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class ProviderLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ProviderLimitsTest, LimitsAProviderOnlyWhenItSaysNoSecondConnection) {
  ProviderLimits limits;
  const LimitCase& c = GetParam();
  EXPECT_EQ(limits.Heard(c.report), !c.channelKept || !c.providerKept) << "a change is told";
  EXPECT_FALSE(limits.Heard(c.report)) << "heard again, nothing changes";
  EXPECT_EQ(limits.Keepable(kChannel), GetParam().channelKept);
  EXPECT_EQ(limits.Keepable(kOtherChannel), GetParam().providerKept);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ProviderLimitsTest,
    testing::Values(
        LimitCase{"busy_beside_another", Ended(TransferEnd::Refused, 503, true), false, false},
        LimitCase{"forbidden_beside_another", Ended(TransferEnd::Refused, 403, true), false, false},
        LimitCase{"closed_before_data_beside_another", Ended(TransferEnd::Closed, 0, true), false,
                  false},
        LimitCase{"silent_beside_another", Ended(TransferEnd::Silent, 0, true), false, false},
        LimitCase{"no_such_channel", Ended(TransferEnd::Refused, 404, true), false, true},
        LimitCase{"login_asked_for", Ended(TransferEnd::Refused, 401, true), false, true},
        LimitCase{"certificate_fails", Ended(TransferEnd::Insecure, 0, true), false, true},
        LimitCase{"unreachable", Ended(TransferEnd::Unreachable, 0, true), false, true},
        LimitCase{"silent_alone", Ended(TransferEnd::Silent, 0, false), false, true},
        LimitCase{"busy_alone", Ended(TransferEnd::Refused, 503, false), false, true},
        LimitCase{"ended_after_its_stream", Ended(TransferEnd::Finished, 0, true), true, true},
        LimitCase{"no_transport_stream",
                  {ReadyReport::What::NoTransportStream, kChannel, kProvider, TransferEnd::Finished,
                   0, true, std::nullopt},
                  false,
                  true},
        LimitCase{"playing_cut_off_after_a_ready_connection",
                  {ReadyReport::What::PlayingBroke, kChannel, kProvider, TransferEnd::Finished, 0,
                   false, 1s},
                  false,
                  false},
        LimitCase{"playing_broke_long_after_it",
                  {ReadyReport::What::PlayingBroke, kChannel, kProvider, TransferEnd::Finished, 0,
                   false, 60s},
                  true,
                  true},
        LimitCase{"playing_broke_with_nothing_ready",
                  {ReadyReport::What::PlayingBroke, kChannel, kProvider, TransferEnd::Finished, 0,
                   false, std::nullopt},
                  true,
                  true}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.label; });

// Null packets of a transport stream, sent slowly for as long as the client reads; `ended` is
// set once the client has gone.
ScriptedServer::Reply SlowTransportStream(std::shared_ptr<std::atomic<bool>> ended) {
  return [ended](Connection& connection, const QByteArray&) {
    QByteArray packet(188, '\xff');
    packet[0] = 0x47;
    packet[1] = 0x1f;
    packet[3] = 0x10;
    if (connection.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n")) {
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() >= 2; }, 10000));
  if (GetParam().othersKept) {
    EXPECT_FALSE(QTest::qWaitFor([&] { return aliveEnded->load(); }, 1000));
    const auto feed = readyfeeds::Take(alive.toUtf8(), "efir-test");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->Buffer().Ending(), FeedBuffer::End::None);
  } else {
    EXPECT_TRUE(QTest::qWaitFor([&] { return aliveEnded->load(); }, 10000));
    EXPECT_EQ(readyfeeds::Take(alive.toUtf8(), "efir-test"), nullptr);
  }
  KeepAllowedReady({});
  SetFeedTimings({});
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, ReadyLimitsTest,
    testing::Values(NeighbourCase{"no_such_channel", "404 Not Found", true},
                    NeighbourCase{"login_asked_for", "401 Unauthorized", true},
                    NeighbourCase{"no_second_connection", "503 Service Unavailable", false}),
    [](const testing::TestParamInfo<NeighbourCase>& info) { return info.param.label; });

}  // namespace
