// HLS playlists as the feed reads them: what it takes for plain, the refresh times it derives,
// the sequence numbers it counts with.

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Require.h"
#include "platform/hls/HlsPlaylist.h"

namespace {

const QUrl kLocation("http://cdn.example/live/ch/index.m3u8");

bool WithinSeconds(double seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds <= kLongestHlsSeconds;
}

void RequireRefreshWithinBounds(double seconds) {
  const int milliseconds = HlsRefreshMilliseconds(seconds);
  Require(milliseconds >= kShortestHlsRefreshMilliseconds &&
              milliseconds <= static_cast<int>(kLongestHlsSeconds * 1000),
          "a refresh comes within its floor and ceiling");
}

// The playlist's lines as HLS ends them, at LF with or without a CR before it.
QList<QByteArray> Lines(const QByteArray& text) {
  QList<QByteArray> lines;
  for (const QByteArray& line : text.split('\n')) lines.append(line.trimmed());
  return lines;
}

// A tag that keeps a media playlist from being read as plain MPEG-TS, wherever it stands.
bool NamesOtherThanPlainSegments(const QList<QByteArray>& lines) {
  for (const QByteArray& line : lines) {
    for (const char* tag :
         {"#EXT-X-MAP:", "#EXT-X-BYTERANGE:", "#EXT-X-ENDLIST", "#EXT-X-PLAYLIST-TYPE:VOD",
          "#EXT-X-IMAGES-ONLY", "#EXT-X-I-FRAMES-ONLY"}) {
      if (line.startsWith(tag)) return true;
    }
    // Blanks around an attribute's "=" are read past.
    if (line.startsWith("#EXT-X-KEY:") &&
        !line.simplified().replace(' ', "").contains("METHOD=NONE"))
      return true;
  }
  return false;
}

void RequirePlainMediaPlaylist(const HlsPlaylist& playlist, const QList<QByteArray>& lines) {
  Require(!NamesOtherThanPlainSegments(lines), "no plain playlist is encrypted, mapped or ranged");
  Require(playlist.targetSeconds > 0 && !playlist.segments.empty(),
          "a plain playlist names its target duration and has segments");
  std::int64_t expected = playlist.segments.front().sequence;
  for (const HlsSegment& segment : playlist.segments) {
    Require(segment.sequence == expected, "segments are numbered one after another");
    Require(segment.sequence >= 0 && segment.sequence <= kLastHlsSequence,
            "a plain playlist's numbers are within range");
    ++expected;
    const QString suffix = QFileInfo(segment.uri.path()).suffix().toLower();
    Require(suffix != "jpg" && suffix != "png" && suffix != "mp4" && suffix != "m4s",
            "no segment of a plain playlist is named as an image or MP4");
  }
  // What the feed counts with: one past the last, and the last plus those listed.
  const std::int64_t last = playlist.LastSequence();
  Require(last < INT64_MAX - 1 - static_cast<std::int64_t>(playlist.segments.size()),
          "counting on from the last segment cannot overflow");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const HlsPlaylist playlist = ParseHls(bytes, kLocation);

  Require(WithinSeconds(playlist.targetSeconds), "the target duration is within bounds");
  RequireRefreshWithinBounds(playlist.targetSeconds / 2);
  for (const HlsSegment& segment : playlist.segments) {
    Require(WithinSeconds(segment.seconds), "a segment's duration is within bounds");
    RequireRefreshWithinBounds(segment.seconds);
  }
  for (const HlsVariant& variant : playlist.variants)
    Require(variant.bandwidth >= 0, "no bandwidth is negative");
  if (playlist.Master()) Require(ChosenVariant(playlist).has_value(), "a master has a choice");
  if (IsPlainLive(playlist) && !playlist.Master())
    RequirePlainMediaPlaylist(playlist, Lines(bytes));
  return 0;
}
