/*
 * Reads the text of an HLS playlist into an HlsPlaylist and judges whether a channel can be
 * followed without the engine. ParseHls feeds trimmed lines in file order to an HlsReader, which
 * holds what a tag said until the address line it belongs to arrives. Tags that rule out plain
 * reading do not stop the parse: they set flags, which IsPlainLive weighs afterwards. Numbers are
 * bounded as they are read, so that HlsFeed can count and set timers with them.
 */
#include "platform/hls/HlsPlaylist.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The value of attribute `name` in a tag's attribute list, without quotes; empty when absent.
QByteArray Attribute(const QByteArray& attributes, const QByteArray& name) {
  bool quoted = false;
  qsizetype start = 0;
  // Runs one step past the end, so that the last pair is closed as if a comma followed. A comma
  // within quotes does not split: A="x,y",B=2 gives two pairs.
  for (qsizetype i = 0; i <= attributes.size(); ++i) {
    if (i < attributes.size() && attributes[i] == '"') quoted = !quoted;
    if (i < attributes.size() && (quoted || attributes[i] != ',')) continue;
    const QByteArray pair = attributes.sliced(start, i - start).trimmed();
    start = i + 1;
    const qsizetype equals = pair.indexOf('=');
    if (equals > 0 && pair.first(equals).trimmed() == name) {
      QByteArray value = pair.sliced(equals + 1).trimmed();
      if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
        value = value.sliced(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

// A duration as a playlist writes it, within 0 and kLongestHlsSeconds; 0 when unreadable.
double Seconds(const QByteArray& text) {
  bool ok = false;
  const double seconds = text.trimmed().toDouble(&ok);
  // Put this way round, the test turns away NaN as well as zero and negatives.
  if (!ok || !(seconds > 0)) return 0;
  return std::min(seconds, kLongestHlsSeconds);
}

// A bandwidth in bits per second, an integer or written with decimals; 0 when unreadable.
qint64 Bandwidth(const QByteArray& text) {
  // Far beyond any stream's, and well within the integer.
  constexpr double kHighest = 1e15;
  bool ok = false;
  const double bits = text.trimmed().toDouble(&ok);
  if (!ok || !(bits > 0)) return 0;
  // Bounded before the cast, since casting a double outside the integer's range is undefined.
  return static_cast<qint64>(std::min(bits, kHighest));
}

std::optional<std::int64_t> SequenceNumber(const QByteArray& text) {
  bool ok = false;
  const qulonglong number = text.trimmed().toULongLong(&ok);
  // Compared while still unsigned, so that a huge number cannot turn negative in the cast.
  if (!ok || number > static_cast<qulonglong>(kLastHlsSequence)) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

// Segments that name another kind of media than MPEG-TS by their suffix.
bool NamedOtherThanTs(const QUrl& uri) {
  static const QStringList kOther{
      "mp4", "m4s",  "m4v", "m4a",  "cmfv", "cmfa", "cmft", "fmp4", "mov",  "mkv",  "webm",
      "aac", "mp3",  "ac3", "ec3",  "ogg",  "oga",  "opus", "flac", "wav",  "vtt",  "webvtt",
      "srt", "ttml", "jpg", "jpeg", "png",  "gif",  "webp", "avif", "heic", "heif", "bmp"};
  // Only the path's suffix counts, not the query; an address with no suffix or an unlisted one
  // passes as MPEG-TS.
  return kOther.contains(QFileInfo(uri.path()).suffix(), Qt::CaseInsensitive);
}

class HlsReader {
 public:
  explicit HlsReader(const QUrl& location) : location_(location) {}

  void Line(const QByteArray& line) {
    if (line.isEmpty()) return;
    if (!line.startsWith('#')) {
      Uri(line);
    } else if (line.startsWith("#EXTINF:")) {
      // The title after the comma is dropped: "#EXTINF:4.5,News" gives 4.5.
      seconds_ = Seconds(line.sliced(8).split(',').front());
    } else if (line.startsWith("#EXT-X-STREAM-INF:")) {
      bandwidth_ = Bandwidth(Attribute(line.sliced(18), "BANDWIDTH"));
      variantNext_ = true;
    } else {
      Tag(line);
    }
  }

  HlsPlaylist Take() { return std::move(playlist_); }

 private:
  void Tag(const QByteArray& line) {
    if (line.startsWith("#EXT-X-TARGETDURATION:")) {
      playlist_.targetSeconds = Seconds(line.sliced(22));
    } else if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:") && playlist_.segments.empty()) {
      // It numbers the first segment; one among the segments would number them out of order.
      const std::optional<std::int64_t> sequence = SequenceNumber(line.sliced(22));
      // Once false it stays false, even if a later tag is readable; the 0 below merely lets the
      // counting go on.
      playlist_.sequenced &= sequence.has_value();
      sequence_ = sequence.value_or(0);
    } else if (line.startsWith("#EXT-X-ENDLIST") || line.startsWith("#EXT-X-PLAYLIST-TYPE:VOD")) {
      playlist_.ended = true;
    } else if (line.startsWith("#EXT-X-KEY:") || line.startsWith("#EXT-X-SESSION-KEY:")) {
      const qsizetype colon = line.indexOf(':');
      // A key tag without METHOD counts as encrypted too, and a later METHOD=NONE does not clear
      // the flag.
      playlist_.encrypted |= Attribute(line.sliced(colon + 1), "METHOD") != "NONE";
    } else if (line == "#EXT-X-DISCONTINUITY") {
      discontinuity_ = true;
    } else if (line.startsWith("#EXT-X-MAP:")) {
      playlist_.mapped = true;
    } else if (line.startsWith("#EXT-X-BYTERANGE:")) {
      playlist_.ranges = true;
    } else if (line.startsWith("#EXT-X-IMAGES-ONLY") || line.startsWith("#EXT-X-I-FRAMES-ONLY")) {
      playlist_.imagesOnly = true;
    } else if (line.startsWith("#EXT-X-MEDIA:")) {
      // A rendition without a URI has no playlist of its own to fetch, so it is no obstacle.
      playlist_.renditions |= !Attribute(line.sliced(13), "URI").isEmpty();
    }
  }

  void Uri(const QByteArray& line) {
    const QUrl uri = location_.resolved(QUrl::fromEncoded(line));
    // Cleared as it is read, so that one stream tag claims one address.
    if (std::exchange(variantNext_, false)) {
      playlist_.variants.push_back({uri, bandwidth_});
      return;
    }
    // With a first number of kLastHlsSequence, the first segment passes and a second one makes the
    // playlist unsequenced.
    playlist_.sequenced &= sequence_ <= kLastHlsSequence;
    playlist_.segments.push_back({uri, seconds_, sequence_, std::exchange(discontinuity_, false)});
    // Counted no further than one past the last that can be followed.
    sequence_ = std::min(sequence_, kLastHlsSequence) + 1;
    // A following segment without its own #EXTINF gets 0, not this one's duration.
    seconds_ = 0;
  }

  const QUrl location_;
  HlsPlaylist playlist_;
  std::int64_t sequence_ = 0;
  double seconds_ = 0;
  qint64 bandwidth_ = 0;
  bool variantNext_ = false;
  bool discontinuity_ = false;
};

}  // namespace

HlsPlaylist ParseHls(const QByteArray& bytes, const QUrl& location) {
  HlsReader reader(location);
  const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
  // Trimming also removes the CR that a CR LF line end leaves behind.
  for (const QByteArray& line : text.split('\n')) reader.Line(line.trimmed());
  return reader.Take();
}

bool IsPlainLive(const HlsPlaylist& playlist) {
  if (playlist.encrypted) return false;
  // The segments are judged later, when HlsFeed has fetched the chosen variant's playlist and asks
  // again.
  if (playlist.Master()) return !playlist.renditions;
  // Every media playlist names its target duration: a list of channels names none.
  return playlist.targetSeconds > 0 && !playlist.segments.empty() && !playlist.ended &&
         !playlist.mapped && !playlist.ranges && !playlist.imagesOnly && playlist.sequenced &&
         std::ranges::none_of(playlist.segments, [](const HlsSegment& segment) {
           return NamedOtherThanTs(segment.uri);
         });
}

int HlsRefreshMilliseconds(double seconds) {
  constexpr int kLongest = static_cast<int>(kLongestHlsSeconds * 1000);
  const double milliseconds = seconds * 1000;
  // Not a number too comes out as the shortest.
  if (!(milliseconds > kShortestHlsRefreshMilliseconds)) return kShortestHlsRefreshMilliseconds;
  // So 6 seconds give 6000, 0.05 give 100 and 90 give 60000.
  return milliseconds < kLongest ? static_cast<int>(milliseconds) : kLongest;
}

std::optional<QUrl> ChosenVariant(const HlsPlaylist& master) {
  // A variant without a readable bandwidth stands at 0, so it is chosen only when no other names
  // one and it comes first.
  const auto best = std::ranges::max_element(
      master.variants,
      [](const HlsVariant& a, const HlsVariant& b) { return a.bandwidth < b.bandwidth; });
  if (best == master.variants.end()) return std::nullopt;
  return best->uri;
}
