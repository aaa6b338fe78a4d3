/*
 * Checks live HLS handling in two layers. The first tests hand playlist text straight to ParseHls
 * and compare the verdict, the chosen variant, the segment numbers and the refresh times. The
 * later ones run a PlaylistResolver against loopback servers: Next() looks at the address, then
 * TakeFeed() hands over a StreamFeed if there is one for it. LiveChannel fills its segments with
 * their own number, so the bytes in the feed's buffer show which segments were read and in what
 * order.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <limits>
#include <memory>

#include "platform/feeds/FeedTimings.h"
#include "platform/feeds/PlaylistResolver.h"
#include "platform/feeds/StreamFeed.h"
#include "platform/hls/HlsPlaylist.h"
#include "support/streaming/PlaylistServers.h"

namespace {

// Base for relative addresses: "low.m3u8" lands in /live/ch/, while a leading slash replaces that
// whole path.
const QUrl kLocation("http://cdn.example/live/ch/index.m3u8");

// The label is also the test's name suffix, so it must be unique in the table and hold only
// letters, digits and underscores.
struct PlainCase {
  const char* label;
  QByteArray text;
  bool plain;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct; without it a failure prints raw bytes.
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.label; }

class HlsPlainTest : public testing::TestWithParam<PlainCase> {};

TEST_P(HlsPlainTest, TellsWhatEfirReadsItself) {
  EXPECT_EQ(IsPlainLive(ParseHls(GetParam().text, kLocation)), GetParam().plain);
}

// A header without segments or end tag, to which the cases append theirs; the first segment
// appended is number 7. It is a char array, so it needs the QByteArray around it before + can join
// a literal to it.
constexpr char kLive[] = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n";

// A name without an extension passes ("b" in the first case), while .m4s and .jpg do not; a MAP
// tag rules the list out even when its segment is named just "a". In
// sequence_near_the_counters_end the segments would be numbered 9223372036854775806, ...807 and
// ...808, and the last is one more than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Playlists, HlsPlainTest,
    testing::Values(
        PlainCase{"live_transport_stream", QByteArray(kLive) + "#EXTINF:2,\na.ts\n#EXTINF:2,\nb\n",
                  true},
        PlainCase{"key_none", QByteArray(kLive) + "#EXT-X-KEY:METHOD=NONE\n#EXTINF:2,\na.ts\n",
                  true},
        PlainCase{"encrypted",
                  QByteArray(kLive) + "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:2,\na.ts\n",
                  false},
        PlainCase{"fragmented_mp4",
                  QByteArray(kLive) + "#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na\n", false},
        PlainCase{"mp4_segments", QByteArray(kLive) + "#EXTINF:2,\na.m4s\n", false},
        PlainCase{"byte_ranges", QByteArray(kLive) + "#EXTINF:2,\n#EXT-X-BYTERANGE:100@0\na.ts\n",
                  false},
        PlainCase{"recording", QByteArray(kLive) + "#EXTINF:2,\na.ts\n#EXT-X-ENDLIST\n", false},
        PlainCase{"video_on_demand",
                  QByteArray(kLive) + "#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:2,\na.ts\n", false},
        PlainCase{"no_segments", kLive, false},
        PlainCase{"list_of_channels", "#EXTM3U\n#EXTINF:-1,One\nhttp://h/1.ts\n", false},
        PlainCase{"master", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n", true},
        PlainCase{"master_with_sound_beside",
                  "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"en.m3u8\"\n"
                  "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\nlow.m3u8\n",
                  false},
        PlainCase{"images_only",
                  QByteArray(kLive) + "#EXT-X-IMAGES-ONLY\n#EXTINF:2,\na\n#EXTINF:2,\nb\n", false},
        PlainCase{"key_frames_only", QByteArray(kLive) + "#EXT-X-I-FRAMES-ONLY\n#EXTINF:2,\na\n",
                  false},
        PlainCase{"jpeg_segments", QByteArray(kLive) + "#EXTINF:2,\na.jpg\n", false},
        PlainCase{"sequence_near_the_counters_end",
                  "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:9223372036854775806\n"
                  "#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n",
                  false},
        PlainCase{"negative_sequence",
                  "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:-4\n#EXTINF:2,\na.ts\n",
                  false}),
    [](const testing::TestParamInfo<PlainCase>& info) { return info.param.label; });

TEST(HlsPlaylistTest, NumbersSegmentsFromTheMediaSequenceAndResolvesThemWhereTheListIs) {
  const HlsPlaylist playlist =
      ParseHls(QByteArray(kLive) + "#EXTINF:1.5,\nseg7.ts?t=1\n#EXTINF:2.0,title\n/other/seg8.ts\n",
               kLocation);
  // ASSERT rather than EXPECT, since the lines below index the segments.
  ASSERT_EQ(playlist.segments.size(), 2U);
  EXPECT_EQ(playlist.targetSeconds, 2);
  EXPECT_EQ(playlist.segments[0].uri, QUrl("http://cdn.example/live/ch/seg7.ts?t=1"));
  EXPECT_EQ(playlist.segments[1].uri, QUrl("http://cdn.example/other/seg8.ts"));
  EXPECT_EQ(playlist.segments[0].seconds, 1.5);
  // Two segments counted from 7 are 7 and 8.
  EXPECT_EQ(playlist.LastSequence(), 8);
}

TEST(HlsPlaylistTest, MarksTheSegmentThatFollowsADiscontinuity) {
  const HlsPlaylist playlist =
      ParseHls(QByteArray(kLive) +
                   "#EXT-X-DISCONTINUITY-SEQUENCE:3\n#EXTINF:2,\na.ts\n"
                   "#EXT-X-DISCONTINUITY\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n",
               kLocation);
  ASSERT_EQ(playlist.segments.size(), 3U);
  // The DISCONTINUITY-SEQUENCE tag begins with the same text as the DISCONTINUITY tag; matching by
  // prefix alone would mark this segment.
  EXPECT_FALSE(playlist.segments[0].discontinuity);
  EXPECT_TRUE(playlist.segments[1].discontinuity);
  // The mark belongs to one segment and must not carry over to the next.
  EXPECT_FALSE(playlist.segments[2].discontinuity);
  EXPECT_TRUE(IsPlainLive(playlist));
}

// The comma inside the quoted CODECS must not split the attribute, and BANDWIDTH counts wherever
// it stands in the line. Two variants share 2500000; the one listed first wins.
TEST(HlsPlaylistTest, ChoosesTheVariantOfTheHighestBandwidth) {
  const HlsPlaylist master = ParseHls(
      "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS=\"avc1.4d401f,mp4a.40.2\"\nlow.m3u8\n"
      "#EXT-X-STREAM-INF:RESOLUTION=1280x720,BANDWIDTH=2500000\nhigh/index.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=2500000\nsame.m3u8\n",
      kLocation);
  EXPECT_EQ(ChosenVariant(master), QUrl("http://cdn.example/live/ch/high/index.m3u8"));
  EXPECT_FALSE(ChosenVariant(ParseHls(kLive, kLocation)));
}

// Durations of any size keep the refresh within its floor and ceiling.
struct DurationCase {
  const char* label;
  const char* text;
  double seconds;
  int refreshMilliseconds;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.label; }

class HlsDurationTest : public testing::TestWithParam<DurationCase> {};

// The same text is written as target duration and as segment duration, so each row checks both
// readings. The refresh is the duration in milliseconds, kept within bounds: 2.5 gives 2500, while
// 0.01 would give 10 and is raised to the floor.
TEST_P(HlsDurationTest, ReadsWithinItsBounds) {
  const auto [label, text, seconds, refresh] = GetParam();
  const HlsPlaylist playlist = ParseHls(
      QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:") + text + "\n#EXTINF:" + text + ",\na.ts\n",
      kLocation);
  ASSERT_EQ(playlist.segments.size(), 1U);
  EXPECT_EQ(playlist.targetSeconds, seconds);
  EXPECT_EQ(playlist.segments[0].seconds, seconds);
  EXPECT_EQ(HlsRefreshMilliseconds(playlist.segments[0].seconds), refresh);
}

// Text that is no number, NaN and negative values read as 0 and so refresh at the floor; values
// too large, infinity included, are cut to kLongestHlsSeconds.
INSTANTIATE_TEST_SUITE_P(
    Durations, HlsDurationTest,
    testing::Values(DurationCase{"whole", "6", 6, 6000},
                    DurationCase{"with_decimals", "2.5", 2.5, 2500},
                    DurationCase{"short", "0.01", 0.01, kShortestHlsRefreshMilliseconds},
                    DurationCase{"far_too_long", "1e10", kLongestHlsSeconds, 60000},
                    DurationCase{"infinite", "inf", kLongestHlsSeconds, 60000},
                    DurationCase{"not_a_number", "nan", 0, kShortestHlsRefreshMilliseconds},
                    DurationCase{"negative", "-5", 0, kShortestHlsRefreshMilliseconds},
                    DurationCase{"no_number", "x", 0, kShortestHlsRefreshMilliseconds}),
    [](const testing::TestParamInfo<DurationCase>& info) { return info.param.label; });

// Calls the function without the parser, which would already have bounded these values. NaN is the
// awkward one: comparisons with it are false, so it can slip through a simple clamp, and
// converting it to an integer is undefined.
TEST(HlsPlaylistTest, ARefreshAskedForOutsideItsBoundsComesWithinThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double seconds : {nan, inf, -inf, 1e300, -1.0})
    EXPECT_GE(HlsRefreshMilliseconds(seconds), kShortestHlsRefreshMilliseconds) << seconds;
  EXPECT_EQ(HlsRefreshMilliseconds(inf), 60000);
  EXPECT_EQ(HlsRefreshMilliseconds(1e300), 60000);
}

// The larger bandwidth stands second on purpose: if decimals made both read as equal, the tie
// would go to audio.m3u8.
TEST(HlsPlaylistTest, ABandwidthWrittenWithDecimalsCounts) {
  const HlsPlaylist master = ParseHls(
      "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000.0,CODECS=\"mp4a.40.2\"\naudio.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=1280000.0,RESOLUTION=1280x720\nvideo.m3u8\n",
      kLocation);
  EXPECT_EQ(ChosenVariant(master), QUrl("http://cdn.example/live/ch/video.m3u8"));
}

// A live channel on a loopback server whose playlist grows as the test adds segments.
class LiveChannel {
 public:
  // folder_ is cut from path_, so path_ must stay declared before it. "/live/ch.m3u8" gives
  // "/live/".
  explicit LiveChannel(QByteArray playlistPath)
      : path_(std::move(playlistPath)), folder_(path_.left(path_.lastIndexOf('/') + 1)) {
    // Three segments fill the window. The first two playlists start at negative numbers, but the
    // third, listing 0 to 2, has replaced them before the constructor returns.
    for (int i = 0; i < 3; ++i) Add();
  }

  // One more segment, the playlist keeping the last three.
  void Add() {
    // The segment goes up before the playlist names it, so a client never reads of one that is not
    // there yet.
    server_.Put(SegmentPath(next_), {"video/mp2t", Segment(next_)});
    ++next_;
    QByteArray text =
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(next_ - 3) +
        "\n";
    // With next_ at 4 the list is 1, 2 and 3. Segment 0 leaves the list but stays on the server.
    for (int i = next_ - 3; i < next_; ++i)
      text += "#EXTINF:1.0,\nseg" + QByteArray::number(i) + ".ts\n";
    server_.Put(path_, {"application/vnd.apple.mpegurl", text});
  }

  static constexpr qsizetype kSegmentBytes = qsizetype{2} * 188;

  // Two packets whose payload tells the segment.
  static QByteArray Segment(int number) {
    QByteArray packets(kSegmentBytes, static_cast<char>(number));
    // 0x47 is the sync byte that opens each 188-byte transport stream packet.
    packets[0] = packets[188] = 0x47;
    return packets;
  }

  QByteArray SegmentPath(int number) const {
    return folder_ + "seg" + QByteArray::number(number) + ".ts";
  }
  QString Url() const { return server_.Url(path_); }
  int Requests(const QByteArray& path) const {
    int count = 0;
    // The space after the path ends the match, so "/play/5" does not count a request for
    // "/play/50".
    for (const QByteArray& request : server_.Requests())
      count += request.startsWith("GET " + path + " ") ? 1 : 0;
    return count;
  }
  QList<QByteArray> AllRequests() const { return server_.Requests(); }
  void Remove() { server_.Remove(path_); }

 private:
  QByteArray path_;
  QByteArray folder_;
  // Number of the next segment, and so also how many have been added.
  int next_ = 0;
  streaming::DocumentServer server_;
};

// Waits with the Qt event loop running, at most 20 ms a call: asked for 500, it returns after
// about 20.
bool HandleEvents(int maxMilliseconds) {
  QTest::qWait(std::min(maxMilliseconds, 20));
  return true;
}

// Null if the resolver offers another address or has no feed for this one. The feed is used after
// the resolver is gone.
std::shared_ptr<StreamFeed> ResolvedFeed(const QByteArray& address) {
  PlaylistResolver resolver(address, QDeadlineTimer(5000), HandleEvents, "engine-agent");
  if (resolver.Next() != address) return nullptr;
  return resolver.TakeFeed();
}

// However the playlist is named, the look's one fetch of it is what the feed starts from, and
// the feed starts with the last segment.
TEST(HlsFeedTest, ReadsALiveChannelFromTheFetchTheLookMade) {
  for (const QByteArray path : {"/live/ch.m3u8", "/play/5"}) {
    LiveChannel channel(path);
    // What follows the bar is a header field, expected below on the segment requests as well as on
    // the playlist's.
    const QByteArray address = channel.Url().toUtf8() + "|X-Key=1";

    const std::shared_ptr<StreamFeed> feed = ResolvedFeed(address);
    ASSERT_TRUE(feed) << path.constData();
    EXPECT_EQ(feed->Buffer().Head(LiveChannel::kSegmentBytes), LiveChannel::Segment(2))
        << path.constData();
    EXPECT_EQ(channel.Requests(path), 1) << path.constData();
    EXPECT_EQ(channel.Requests(channel.SegmentPath(0)) + channel.Requests(channel.SegmentPath(1)),
              0);
    for (const QByteArray& request : channel.AllRequests()) {
      EXPECT_EQ(streaming::HeaderValue(request, "X-Key"), "1");
      EXPECT_EQ(streaming::HeaderValue(request, "User-Agent"), "engine-agent");
    }
  }
}

TEST(HlsFeedTest, FollowsTheChannelAsItsPlaylistGrows) {
  LiveChannel channel("/live.m3u8");
  const std::shared_ptr<StreamFeed> feed = ResolvedFeed(channel.Url().toUtf8());
  ASSERT_TRUE(feed);
  channel.Add();
  channel.Add();
  // After two additions the list holds 2, 3 and 4, so it still overlaps what the feed began with
  // and no segment is missed.
  const QByteArray expected =
      LiveChannel::Segment(2) + LiveChannel::Segment(3) + LiveChannel::Segment(4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return feed->Buffer().Held() >= expected.size(); }, 5000));
  // Asks for one byte more than the 1128 expected, so a segment read twice would show.
  EXPECT_EQ(feed->Buffer().Head(expected.size() + 1), expected);
  EXPECT_EQ(feed->Buffer().Ending(), FeedBuffer::End::None);
}

TEST(HlsFeedTest, EndsAsABrokenStreamWhenThePlaylistIsGone) {
  LiveChannel channel("/live.m3u8");
  const std::shared_ptr<StreamFeed> feed = ResolvedFeed(channel.Url().toUtf8());
  ASSERT_TRUE(feed);
  channel.Remove();
  EXPECT_TRUE(QTest::qWaitFor([&] { return feed->Buffer().Ending() != FeedBuffer::End::None; },
                              3 * static_cast<int>(CurrentFeedTimings().silence.count())));
  char byte = 0;
  // The ending is already set while segment 2 lies unread in the buffer; it must not discard those
  // bytes.
  EXPECT_GT(feed->Buffer().Read(&byte, 1), 0) << "what came is still read";
  EXPECT_EQ(feed->Buffer().Ending(), FeedBuffer::End::Finished);
}

TEST(HlsFeedTest, AMasterPlaylistIsFetchedOnceAndItsBestVariantFollowed) {
  LiveChannel channel("/high.m3u8");
  streaming::DocumentServer masters;
  const QByteArray variant = channel.Url().toUtf8();
  // The better variant is an absolute address on the other server. Nothing is served at low.m3u8,
  // so choosing it could not yield the segment expected below.
  masters.Put("/master", {"application/vnd.apple.mpegurl",
                          "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=9\n" + variant +
                              "\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n"});
  const QByteArray address = masters.Url("/master").toUtf8();

  const std::shared_ptr<StreamFeed> feed = ResolvedFeed(address);
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->Buffer().Head(LiveChannel::kSegmentBytes), LiveChannel::Segment(2));
  // Counts requests for any path on this server, so a try at low.m3u8 would show too.
  EXPECT_EQ(masters.Requests().size(), 1);
}

TEST(HlsFeedTest, ARecordingGoesToTheEngine) {
  streaming::DocumentServer server;
  server.Put("/rec.m3u8", {"application/vnd.apple.mpegurl",
                           QByteArray(kLive) + "#EXTINF:2,\na.ts\n#EXT-X-ENDLIST\n"});
  const QByteArray address = server.Url("/rec.m3u8").toUtf8();
  // Not through ResolvedFeed, whose null would not tell a changed address from an absent feed.
  PlaylistResolver resolver(address, QDeadlineTimer(5000), HandleEvents);
  EXPECT_EQ(resolver.Next(), address);
  EXPECT_FALSE(resolver.TakeFeed());
  EXPECT_EQ(server.Requests().size(), 1) << "no segment is fetched";
}

}  // namespace
