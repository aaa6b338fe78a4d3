// A stream's own options (its header fields above all) go with its open and with nothing else:
// a player that switches from one stream to the next never sends one stream's fields to the
// other's server.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <functional>

#include "platform/media/engine/Player.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/TestMedia.h"

namespace {

// Fields that the engine's own lists would split or cut short, were they not escaped.
const QByteArray kAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)";
const QByteArray kReferer = "http://portal.example/tv?a=1,b=\"2\"";
const QByteArray kToken = "a,b\"c\\,d";
const QByteArray kCookie = "k=v; z=[1]";
const QByteArray kTail = "ends\\";

const QByteArrayList kFieldNames{"User-Agent", "Referer", "X-Tail", "X-Token", "Cookie"};
const QByteArrayList kFieldValues{kAgent, kReferer, kTail, kToken, kCookie};

QByteArray AddressWithFields(const QString& url) {
  QByteArrayList fields;
  for (qsizetype i = 0; i < kFieldNames.size(); ++i)
    fields.append(kFieldNames[i] + '=' + QUrl::toPercentEncoding(kFieldValues[i]));
  return url.toUtf8() + '|' + fields.join('&');
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 8000) {
  const QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

// A clip served over HTTP, whose server keeps the head of every request it gets.
struct ClipServer {
  ClipServer() {
    QFile clip(testmedia::TransportStreamClip());
    if (clip.open(QIODevice::ReadOnly)) server.Put("/clip.ts", {"video/mp2t", clip.readAll()});
  }
  QString Url() const { return server.Url("/clip.ts"); }
  qsizetype Requests() const { return server.Requests().size(); }

  streaming::DocumentServer server;
};

void ExpectEveryRequestWithTheFields(const ClipServer& clip) {
  for (const QByteArray& request : clip.server.Requests()) {
    for (qsizetype i = 0; i < kFieldNames.size(); ++i)
      EXPECT_EQ(streaming::HeaderValue(request, kFieldNames[i]), kFieldValues[i]) << request.data();
  }
}

void ExpectEveryRequestWithoutTheFields(const ClipServer& clip) {
  for (const QByteArray& request : clip.server.Requests()) {
    const QByteArray agent = streaming::HeaderValue(request, "User-Agent");
    EXPECT_FALSE(agent.isEmpty()) << "the engine's own user agent";
    EXPECT_NE(agent, kAgent) << request.data();
    for (const QByteArray& name : kFieldNames.sliced(1))
      EXPECT_TRUE(streaming::HeaderValue(request, name).isNull()) << request.data();
  }
}

class StreamOptionsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(player_, nullptr); }

  // Opens the address and waits until the server has a request more than before.
  bool OpenUntilRequested(const QByteArray& address, const ClipServer& clip) {
    const qsizetype before = clip.Requests();
    player_->Open(address);
    return WaitFor([&] { return clip.Requests() > before; });
  }

  ClipServer withFields_;
  ClipServer without_;
  std::unique_ptr<Player> player_ = Player::Create({});
};

// Each switch comes as soon as the last stream's server has been reached, while that stream
// is still opening.
TEST_F(StreamOptionsTest, EachServerSeesOnlyItsOwnStreamsFieldsThroughRapidSwitches) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(OpenUntilRequested(AddressWithFields(withFields_.Url()), withFields_));
    ASSERT_TRUE(OpenUntilRequested(without_.Url().toUtf8(), without_));
  }
  EXPECT_TRUE(WaitFor([&] { return player_->State() == Player::OpenState::Open; }));
  ExpectEveryRequestWithTheFields(withFields_);
  ExpectEveryRequestWithoutTheFields(without_);
}

TEST_F(StreamOptionsTest, AReopenedStreamKeepsItsFields) {
  player_->Open(AddressWithFields(withFields_.Url()));
  ASSERT_TRUE(WaitFor([&] { return player_->State() == Player::OpenState::Open; }));
  const qsizetype before = withFields_.Requests();
  player_->Reopen();
  ASSERT_TRUE(WaitFor([&] { return withFields_.Requests() > before; }));
  ExpectEveryRequestWithTheFields(withFields_);

  ASSERT_TRUE(OpenUntilRequested(without_.Url().toUtf8(), without_));
  ExpectEveryRequestWithoutTheFields(without_);
}

}  // namespace
