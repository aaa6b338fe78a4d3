/*
 * Reads a playlist line by line into variants or segments, then judges whether it can be followed.
 * Tags set state in the reader, and the next address line takes that state and resets what
 * belonged to it alone. ParseHls only records what it meets; IsPlainLive turns those flags into a
 * verdict, and ChosenVariant picks where a master playlist leads.
 */
#include "platform/streams/HlsPlaylist.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// The value of attribute `name` in a tag's attribute list, without quotes; empty when absent.
QByteArray Attribute(const QByteArray& attributes, const QByteArray& name) {
  bool quoted = false;
  qsizetype start = 0;
  // Runs one step past the end, so the last pair is closed as if by a comma. In
  // BANDWIDTH=1280000,CODECS="a,b" the comma at 17 ends the first pair, the quoted one is passed
  // over, and the end closes the second.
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

// Segments that name another kind of media than MPEG-TS by their suffix.
bool NamedOtherThanTs(const QUrl& uri) {
  static const QStringList kOther{"mp4", "m4s", "m4v", "m4a", "cmfv",   "cmfa", "aac",
                                  "mp3", "ac3", "ec3", "vtt", "webvtt", "fmp4"};
  // Only the path is looked at, so a query does not hide the suffix. An address without a suffix
  // counts as MPEG-TS.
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
      // "#EXTINF:9.009,News" gives 9.009; a duration that is no number gives 0.
      seconds_ = line.sliced(8).split(',').front().trimmed().toDouble();
    } else if (line.startsWith("#EXT-X-STREAM-INF:")) {
      bandwidth_ = Attribute(line.sliced(18), "BANDWIDTH").toLongLong();
      variantNext_ = true;
    } else {
      Tag(line);
    }
  }

  HlsPlaylist Take() { return std::move(playlist_); }

 private:
  void Tag(const QByteArray& line) {
    if (line.startsWith("#EXT-X-TARGETDURATION:")) {
      playlist_.targetSeconds = line.sliced(22).trimmed().toDouble();
    } else if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:")) {
      // Numbers the next segment; Uri counts on from there. With 120, three segments get 120, 121
      // and 122; without the tag they start at 0.
      sequence_ = line.sliced(22).trimmed().toLongLong();
    } else if (line.startsWith("#EXT-X-ENDLIST") || line.startsWith("#EXT-X-PLAYLIST-TYPE:VOD")) {
      playlist_.ended = true;
    } else if (line.startsWith("#EXT-X-KEY:") || line.startsWith("#EXT-X-SESSION-KEY:")) {
      const qsizetype colon = line.indexOf(':');
      // One key marks the whole playlist, even if a later tag says NONE. A key tag without a
      // METHOD counts as encrypted.
      playlist_.encrypted |= Attribute(line.sliced(colon + 1), "METHOD") != "NONE";
    } else if (line == "#EXT-X-DISCONTINUITY") {
      discontinuity_ = true;
    } else if (line.startsWith("#EXT-X-MAP:")) {
      playlist_.mapped = true;
    } else if (line.startsWith("#EXT-X-BYTERANGE:")) {
      playlist_.ranges = true;
    } else if (line.startsWith("#EXT-X-MEDIA:")) {
      // A rendition without a URI is carried inside the variant's own stream, so nothing need be
      // fetched beside it.
      playlist_.renditions |= !Attribute(line.sliced(13), "URI").isEmpty();
    }
  }

  void Uri(const QByteArray& line) {
    const QUrl uri = location_.resolved(QUrl::fromEncoded(line));
    // The flag holds for one address only; the next one is a segment again unless another
    // #EXT-X-STREAM-INF precedes it.
    if (std::exchange(variantNext_, false)) {
      playlist_.variants.push_back({uri, bandwidth_});
      return;
    }
    playlist_.segments.push_back(
        {uri, seconds_, sequence_++, std::exchange(discontinuity_, false)});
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
  // With the mark left on, the first line would not start with '#' and would become a segment.
  const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
  for (const QByteArray& line : text.split('\n')) reader.Line(line.trimmed());
  return reader.Take();
}

bool IsPlainLive(const HlsPlaylist& playlist) {
  // Asked before the kind of playlist, because a master playlist can name a session key.
  if (playlist.encrypted) return false;
  if (playlist.Master()) return !playlist.renditions;
  // Every media playlist names its target duration: a list of channels names none.
  return playlist.targetSeconds > 0 && !playlist.segments.empty() && !playlist.ended &&
         !playlist.mapped && !playlist.ranges &&
         std::ranges::none_of(playlist.segments, [](const HlsSegment& segment) {
           return NamedOtherThanTs(segment.uri);
         });
}

std::optional<QUrl> ChosenVariant(const HlsPlaylist& master) {
  // max_element keeps the first of equals: of 800000, 2400000 and 2400000 the second is chosen. A
  // variant without a bandwidth counts as 0.
  const auto best = std::ranges::max_element(
      master.variants,
      [](const HlsVariant& a, const HlsVariant& b) { return a.bandwidth < b.bandwidth; });
  if (best == master.variants.end()) return std::nullopt;
  return best->uri;
}
