#include "support/streaming/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <cmath>
#include <stdexcept>

#include "support/TestFiles.h"

namespace testmedia {

namespace {

constexpr int kMakeTimeoutMs = 120000;

// The 320x240 test pattern at 25 frames/s, with a key frame every second, for `seconds`.
QStringList PatternVideo(int seconds, const QString& size = "320x240", int rate = 25) {
  return {"-f", "lavfi", "-i",
          QString("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds)};
}

QStringList Sine(int seconds, int frequency) {
  return {"-f", "lavfi", "-i",
          QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds)};
}

const QStringList kKeyFrameEverySecond = {"-g", "25", "-keyint_min", "25", "-sc_threshold", "0"};
const QStringList kH264 =
    QStringList{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"} +
    kKeyFrameEverySecond;
const QStringList kAac = {"-c:a", "aac", "-b:a", "64k"};
const QStringList kTransportStream = {"-f", "mpegts"};

// The pattern as it is for the first of two channels, mirrored for the second: the same
// colours, another picture.
QString Mirrored(int variant) { return variant == 0 ? "null" : "hflip"; }

// Where clips are kept for every test program and benchmark of the build.
const QString kClipFolder = QStringLiteral(EFIR_TEST_BINARY_DIR "/clips");

// The clip's file: its name, marked with a digest of how it is made, so that a changed recipe
// makes a new clip instead of reusing the old one.
QString ClipPath(const QString& name, const QStringList& arguments) {
  const QByteArray digest =
      QCryptographicHash::hash(arguments.join('\n').toUtf8(), QCryptographicHash::Sha1);
  const QFileInfo file(name);
  return QDir(kClipFolder)
      .filePath(file.completeBaseName() + '-' + QString::fromLatin1(digest.toHex().left(12)) + '.' +
                file.suffix());
}

void RunFfmpeg(const QString& name, const QStringList& arguments, const QString& output) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"} +
                             arguments + QStringList{output});
  const bool finished = ffmpeg.waitForFinished(kMakeTimeoutMs);
  if (!finished || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    throw std::runtime_error("ffmpeg could not make " + name.toStdString() + ": " +
                             ffmpeg.readAll().toStdString());
  }
}

// Makes the clip `name` with ffmpeg `arguments` (inputs, codecs, format; the output file is
// added), once per build: the test programs, which run side by side, share what one made.
QString Make(const QString& name, const QStringList& arguments) {
  static QMutex mutex;
  const QMutexLocker processLock(&mutex);
  QString path = ClipPath(name, arguments);
  if (QFile::exists(path)) return path;
  if (!QDir().mkpath(kClipFolder))
    throw std::runtime_error("cannot make " + kClipFolder.toStdString());
  QLockFile buildLock(path + ".lock");
  buildLock.setStaleLockTime(kMakeTimeoutMs);
  if (!buildLock.lock()) throw std::runtime_error("cannot lock " + path.toStdString());
  if (QFile::exists(path)) return path;  // another program made it meanwhile
  // Made under another name and renamed when whole, so that no program sees half a clip.
  const QString partial = path + ".part." + QFileInfo(path).suffix();
  RunFfmpeg(name, arguments, partial);
  if (!QFile::rename(partial, path))
    throw std::runtime_error("cannot rename " + partial.toStdString());
  return path;
}

}  // namespace

QString TransportStreamClip() {
  return Make("pattern.ts", PatternVideo(10) + Sine(10, 440) + kH264 + kAac + kTransportStream);
}

QString ShortClip() {
  return Make("short.ts", PatternVideo(2) + Sine(2, 440) + kH264 + kAac + kTransportStream);
}

QString HighDefinitionClip() {
  return Make("pattern1080p50.ts", PatternVideo(12, "1920x1080", 50) + Sine(12, 440) + kH264 +
                                       QStringList{"-g", "50"} + kAac + kTransportStream);
}

QString BusyHighDefinitionClip() {
  return Make("busy1080p50.ts",
              PatternVideo(20, "1920x1080", 50) + Sine(20, 440) +
                  QStringList{"-vf", "noise=alls=8:allf=t"} + kH264 +
                  QStringList{"-g", "50", "-profile:v", "high", "-b:v", "15M", "-maxrate", "15M",
                              "-bufsize", "15M", "-x264-params", "slices=1"} +
                  kAac + kTransportStream);
}

QString UltraHighDefinitionHevcClip() {
  return Make("pattern2160p50.ts",
              PatternVideo(12, "3840x2160", 50) + Sine(12, 440) +
                  QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                              "-g", "50", "-b:v", "20M", "-x265-params", "log-level=error"} +
                  kAac + kTransportStream);
}

QString AsfClip() {
  return Make("pattern.asf",
              PatternVideo(10) + Sine(10, 440) + QStringList{"-c:v", "wmv2", "-b:v", "600k"} +
                  kKeyFrameEverySecond + QStringList{"-c:a", "wmav2", "-b:a", "64k", "-f", "asf"});
}

QString AudioOnlyClip() { return Make("sound.ts", Sine(10, 440) + kAac + kTransportStream); }

QString BroadcastClip(int variant, bool reordered) {
  // A constant 2.4 Mbit/s of video (padded where the pattern needs less) and 128 kbit/s of
  // sound; the second channel shows the pattern mirrored.
  return Make(QString(reordered ? "broadcast%1.ts" : "broadcastnob%1.ts").arg(variant),
              PatternVideo(30, "640x360") + Sine(30, 440 + 220 * variant) +
                  QStringList{"-vf", Mirrored(variant)} + kH264 +
                  (reordered ? QStringList{} : QStringList{"-bf", "0"}) +
                  QStringList{"-b:v", "2400k", "-minrate", "2400k", "-maxrate", "2400k", "-bufsize",
                              "1200k", "-x264-params", "nal-hrd=cbr"} +
                  QStringList{"-c:a", "aac", "-b:a", "128k"} + kTransportStream);
}

QString BroadcastHevcClip(int variant) {
  return Make(QString("broadcasthevc%1.ts").arg(variant),
              PatternVideo(30, "640x360") + Sine(30, 440 + 220 * variant) +
                  QStringList{"-vf", Mirrored(variant), "-c:v", "libx265", "-preset", "veryfast",
                              "-pix_fmt", "yuv420p", "-b:v", "2400k", "-x265-params",
                              "keyint=25:min-keyint=25:scenecut=0:log-level=error"} +
                  QStringList{"-c:a", "aac", "-b:a", "128k"} + kTransportStream);
}

std::vector<QString> BroadcastClips(int count) {
  std::vector<QString> clips;
  clips.reserve(static_cast<std::size_t>(count));
  for (int channel = 0; channel < count; ++channel) clips.push_back(BroadcastClip(channel % 2));
  return clips;
}

QString BroadcastLikeClip(int variant, int seconds) {
  return Make(QString("broadcastlike%1.ts").arg(variant),
              PatternVideo(seconds, "640x360") + Sine(seconds, 440 + 220 * variant) +
                  QStringList{"-vf", Mirrored(variant) + ",noise=alls=12:allf=t"} + kH264 +
                  QStringList{"-b:v", "3000k", "-maxrate", "4000k", "-bufsize", "4500k"} +
                  QStringList{"-c:a", "aac", "-b:a", "128k"} + kTransportStream);
}

QString StillPictureClip(int variant) {
  // The pattern's first frame held still: after each key frame there is nearly nothing to send.
  return Make(QString("still%1.ts").arg(variant),
              PatternVideo(30, "640x360") + Sine(30, 330 + 110 * variant) +
                  QStringList{"-vf", "trim=end_frame=1,loop=loop=-1:size=1," + Mirrored(variant),
                              "-t", "30"} +
                  kH264 + QStringList{"-b:v", "70k", "-maxrate", "100k", "-bufsize", "200k"} +
                  QStringList{"-c:a", "aac", "-b:a", "32k"} + kTransportStream);
}

QString PlainColourClip(const QString& size) {
  return Make("blue.ts",
              QStringList{"-f", "lavfi", "-i",
                          QString("color=c=0x2050c0:size=%1:rate=25:duration=10").arg(size)} +
                  Sine(10, 440) + kH264 + kAac + kTransportStream);
}

namespace {

// The clock's luma for second `s` is kClockBase + kClockStep * s, in the video range 16-235.
constexpr int kClockBase = 16;
constexpr int kClockStep = 5;
constexpr int kClockSeconds = 40;

}  // namespace

QString ClockClip() {
  return Make("clock.ts", QStringList{"-f", "lavfi", "-i",
                                      QString("color=c=black:size=320x240:rate=25:duration=%1,"
                                              "geq=lum='%2+%3*floor(T)':cb=128:cr=128")
                                          .arg(kClockSeconds)
                                          .arg(kClockBase)
                                          .arg(kClockStep)} +
                              Sine(kClockSeconds, 440) + kH264 + kAac + kTransportStream);
}

int ClockSecond(int greyLevel) {
  // Shown in the full range 0-255.
  const double luma = kClockBase + greyLevel * (235.0 - 16.0) / 255.0;
  return static_cast<int>(std::lround((luma - kClockBase) / kClockStep));
}

QString TwoSoundTracksClip() {
  return Make("twotracks.ts",
              PatternVideo(10) + Sine(10, 440) + Sine(10, 880) +
                  QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:a", "-metadata:s:a:0",
                              "language=eng", "-metadata:s:a:1", "language=rus"} +
                  kH264 + kAac + kTransportStream);
}

namespace {

// Bars 48 pixels wide every 96, moving 12 pixels a frame at 50 frames/s, for 6 s.
QStringList MovingBars() {
  return {"-f", "lavfi", "-i",
          "nullsrc=size=720x576:rate=50:duration=6,"
          "geq=lum='if(lt(mod(X+N*12\\,96)\\,48)\\,220\\,30)':cb=128:cr=128,format=yuv420p"};
}

}  // namespace

QString WovenInterlacedClip() {
  return Make("woven576i.ts", MovingBars() +
                                  QStringList{"-vf", "tinterlace=mode=interleave_top,setfield=tff",
                                              "-flags", "+ildct+ilme", "-x264opts", "tff=1"} +
                                  kH264 + kTransportStream);
}

QString ProgressiveTwinClip() {
  return Make("bars576p.ts",
              MovingBars() + QStringList{"-vf", "fps=25"} + kH264 + kTransportStream);
}

std::vector<QString> HlsSegments(const QString& clip) {
  // The segmenter names each segment after the playlist it writes, in the same folder.
  const QString playlist =
      Make(QFileInfo(clip).completeBaseName() + ".m3u8",
           {"-i", clip, "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0"});
  std::vector<QString> segments;
  for (const QByteArray& line : ReadWholeFile(playlist).split('\n')) {
    if (!line.isEmpty() && !line.startsWith('#'))
      segments.push_back(QFileInfo(playlist).dir().filePath(QString::fromUtf8(line.trimmed())));
  }
  return segments;
}

QString CopyUnderCyrillicName(const QString& clip, const QString& folder) {
  QString copy = QDir(folder).filePath("Тестовый канал." + QFileInfo(clip).suffix());
  QFile::remove(copy);
  if (!QFile::copy(clip, copy)) {
    throw std::runtime_error("cannot copy " + clip.toStdString() + " to " + copy.toStdString());
  }
  return copy;
}

}  // namespace testmedia
