// How soon a lost channel comes back, timed: alone, while no other test loads the machine.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>

#include "ReconnectFixture.h"

namespace {

using namespace std::chrono_literals;
using Mode = streaming::ComebackServer::Mode;

TEST_F(ReconnectTest, PictureMovesAgainSoonAfterTheServerReturns) {
  server_.SetMode(Mode::Refusing);
  QTest::qWait(500);
  server_.SetMode(Mode::OnAir);
  QElapsedTimer sinceReturn;
  sinceReturn.start();

  // The pictures that count come over a new connection, not from what the old one left.
  ASSERT_TRUE(WaitFor([&] { return server_.Connections() >= 2; }, 5000));
  ASSERT_TRUE(PictureMoves(window_.Form(), 5000));
  EXPECT_LT(sinceReturn.elapsed(), 2000);
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
  EXPECT_TRUE(MediaControl);
}

TEST(StalledStreamTest, IsOpenedAgainWhenNoDataCameForFiveSeconds) {
  const streaming::DyingServer server(testmedia::TransportStreamClip(), 2000ms,
                                      streaming::DyingServer::Death::Silence);
  const DialogWatcher dialogs;
  PlaybackWindow window;
  QElapsedTimer sinceStart;
  sinceStart.start();
  window.Choose("Канал", server.Url());
  ASSERT_TRUE(PictureMoves(window.Form(), 8000));

  // The data stops 2 s after the stream's start; 5 s later the same server is asked again.
  ASSERT_TRUE(WaitFor([&] { return server.Connections() >= 2; }, 12'000));
  EXPECT_LT(sinceStart.elapsed(), 8'000);
  EXPECT_TRUE(dialogs.Dialogs().isEmpty());
}

}  // namespace
