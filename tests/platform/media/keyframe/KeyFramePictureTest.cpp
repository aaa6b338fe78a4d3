/*
 * Tests the way from the bytes of a transport stream to a picture. FirstKeyFrameUnit cuts a coded
 * unit out of a byte array and DecodeKeyFrame turns it into an image. KeyFrameCatcher gathers a
 * stream arriving in pieces and hands over bytes from which such a unit can be cut, while
 * KeyFrameDecoder takes whole requests and answers by signal. Generated clips are the input, used
 * intact, cut short, garbled or replaced by noise.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <vector>

#include "platform/media/keyframe/KeyFrameCatcher.h"
#include "platform/media/keyframe/KeyFrameDecoder.h"
#include "platform/media/keyframe/KeyFramePicture.h"
#include "platform/media/keyframe/KeyFrameUnit.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/TestMedia.h"

// The first key frame of a stream, cut out of its packets and decoded by efir itself, against
// what ffmpeg makes of the same clip's first picture.
namespace {

// Enough of a clip for its first key frame and the start of the picture after it.
constexpr qsizetype kStartBytes = 2 * 1024 * 1024;

// An unreadable clip gives an empty array, and one shorter than `size` is returned whole.
QByteArray StartOf(const QString& clip, qsizetype size = kStartBytes) {
  QFile file(clip);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(size);
}

// Gives a null image when ffmpeg does not start or finish within a minute, or writes no PNG.
QImage FirstPictureByFfmpeg(const QString& clip) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-i", clip, "-frames:v",
                          "1", "-f", "image2pipe", "-c:v", "png", "-"});
  if (!ffmpeg.waitForFinished(60'000)) return {};
  return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG")
      .convertToFormat(QImage::Format_RGB32);
}

struct Clip {
  const char* name;
  // A function rather than a path, so a clip is asked for only when its test runs, not while the
  // table is initialised.
  QString (*make)();
  KeyFrameCoding coding;
};

const Clip kClips[] = {
    {"H264WithBFrames", [] { return testmedia::BroadcastClip(0); }, KeyFrameCoding::kH264},
    {"H264WithoutBFrames", [] { return testmedia::BroadcastClip(1, false); },
     KeyFrameCoding::kH264},
    {"Hevc", [] { return testmedia::BroadcastHevcClip(0); }, KeyFrameCoding::kHevc},
    {"PlainColour", [] { return testmedia::PlainColourClip(); }, KeyFrameCoding::kH264},
};

class KeyFrameOfClipTest : public testing::TestWithParam<Clip> {};

TEST_P(KeyFrameOfClipTest, DecodesTheFirstPictureAsFfmpegDoes) {
  const QString clip = GetParam().make();
  const auto unit = FirstKeyFrameUnit(StartOf(clip));
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->coding, GetParam().coding);
  const auto picture = DecodeKeyFrame(*unit);
  ASSERT_TRUE(picture);
  const QImage expected = FirstPictureByFfmpeg(clip);
  // A picture of another size ends the test here, before any pixels are compared.
  ASSERT_EQ(picture->size(), expected.size());
  EXPECT_LT(picturecheck::MeanDifference(*picture, expected), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Clips, KeyFrameOfClipTest, testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFrameUnitTest, WaitsUntilTheKeyFrameIsWhole) {
  const QByteArray start = StartOf(testmedia::BroadcastClip(0));
  const auto whole = FirstKeyFrameUnit(start);
  ASSERT_TRUE(whole);
  // The tables and the key frame's first packets, but not the picture after it.
  EXPECT_FALSE(FirstKeyFrameUnit(start.left(188 * 20)));
  // Packet headers take up room in the stream, so a start only as long as the picture cannot hold
  // all of it: 184,000 bytes of picture need at least 1,000 packets, or 188,000 bytes.
  EXPECT_FALSE(FirstKeyFrameUnit(start.left(whole->picture.size())));
}

TEST(KeyFrameUnitTest, FindsNothingInWhatIsNotAVideoStream) {
  QByteArray noise(kStartBytes, Qt::Uninitialized);
  // The fixed seed makes the noise the same on every run.
  QRandomGenerator generator(28);
  for (auto& byte : noise) byte = static_cast<char>(generator.bounded(256));
  EXPECT_FALSE(FirstKeyFrameUnit(noise));
  EXPECT_FALSE(FirstKeyFrameUnit(StartOf(testmedia::AudioOnlyClip())));
  EXPECT_FALSE(FirstKeyFrameUnit({}));
}

// Damaged pictures never crash the decoder; what it cannot decode cleanly gives none.
TEST(KeyFramePictureTest, ShowsNothingOfADamagedPicture) {
  const auto unit = FirstKeyFrameUnit(StartOf(testmedia::BroadcastHevcClip(0)));
  ASSERT_TRUE(unit);
  KeyFrameUnit cut = *unit;
  cut.picture.truncate(cut.picture.size() / 2);
  EXPECT_FALSE(DecodeKeyFrame(cut));
  EXPECT_FALSE(DecodeKeyFrame({KeyFrameCoding::kH264, {}}));
  QRandomGenerator generator(5);
  for (int round = 0; round < 20; ++round) {
    KeyFrameUnit garbled = *unit;
    for (int flip = 0; flip < 50; ++flip) {
      // Two of the 50 writes may hit the same byte or leave its value as it was, so a round
      // changes at most 50 bytes.
      const auto at = generator.bounded(static_cast<int>(garbled.picture.size()));
      garbled.picture[at] = static_cast<char>(generator.bounded(256));
    }
    // The result is ignored, since a garbled picture may still decode; the round only has to come
    // through without a crash.
    DecodeKeyFrame(garbled);
  }
}

// What a viewer joining mid-stream gets: pieces that start anywhere, even inside a packet.
TEST(KeyFrameCatcherTest, HandsOverTheFirstWholeKeyFrameOnceFromAnyJoin) {
  const QByteArray clip = StartOf(testmedia::BroadcastClip(0), 6 * 1024 * 1024);
  // With packets of 188 bytes, the joins fall on a packet's start, 77 bytes into one, and 57 bytes
  // into one (2,000,001 = 188 * 10,638 + 57).
  for (const qsizetype join : {qsizetype{0}, qsizetype{188 * 1000 + 77}, qsizetype{2'000'001}}) {
    std::vector<QByteArray> found;
    KeyFrameCatcher catcher([&](const QByteArray& stream) { found.push_back(stream); });
    // 1316 bytes are seven packets, so each piece starts at the same offset within a packet as the
    // join did. The pieces go on to the clip's end, which shows that nothing is handed over a
    // second time.
    for (qsizetype at = join; at < clip.size(); at += 1316) catcher.Arrived(clip.mid(at, 1316));
    ASSERT_EQ(found.size(), 1U) << "joined at " << join;
    const auto unit = FirstKeyFrameUnit(found[0]);
    ASSERT_TRUE(unit) << "joined at " << join;
    EXPECT_TRUE(DecodeKeyFrame(*unit)) << "joined at " << join;
  }
}

TEST(KeyFrameCatcherTest, LetsGoOfWhatIsNoTransportStreamAndOfWhatIsDetached) {
  int found = 0;
  KeyFrameCatcher noise([&](const QByteArray& /*stream*/) { ++found; });
  noise.Arrived(QByteArray(8192, 'x'));
  noise.Arrived(StartOf(testmedia::BroadcastClip(0)));
  EXPECT_EQ(found, 0) << "a stream that starts with other bytes is let go";
  KeyFrameCatcher detached([&](const QByteArray& /*stream*/) { ++found; });
  detached.Detach();
  detached.Arrived(StartOf(testmedia::BroadcastClip(0)));
  EXPECT_EQ(found, 0);
}

TEST(KeyFrameDecoderTest, HandsOverOnlyTheLatestRequestsPicture) {
  const QByteArray given_up = StartOf(testmedia::PlainColourClip());
  const QByteArray wanted = StartOf(testmedia::BroadcastHevcClip(0));
  KeyFrameDecoder decoder;
  QSignalSpy decoded(&decoder, &KeyFrameDecoder::Decoded);
  // The two clips differ in size, 320 by 256 here and 640 by 360 for the wanted one, so the size
  // tells whose picture arrived.
  decoder.Decode(given_up);
  decoder.Decode(wanted);
  ASSERT_TRUE(decoded.wait(30'000));
  // The requests are worked in turn: one given up that gave a picture would come first.
  EXPECT_EQ(decoded.at(0).at(0).value<QImage>().size(), QSize(640, 360));
  decoder.Decode(StartOf(testmedia::PlainColourClip()));
  decoder.Cancel();
  // Bytes without a key frame must give no signal and must not keep the next request from being
  // worked.
  decoder.Decode(QByteArray(4096, 'x'));
  decoder.Decode(given_up);
  ASSERT_TRUE(decoded.wait(30'000));
  // The cancelled request used the same clip as the last one, so the size cannot tell them apart;
  // the count of two does.
  ASSERT_EQ(decoded.size(), 2);
  EXPECT_EQ(decoded.at(1).at(0).value<QImage>().size(), QSize(320, 256));
}

}  // namespace
