#pragma once

// What an HLS playlist tells a client that reads a live channel itself: the variants of a
// master playlist, or the segments of a media playlist with what would keep a plain reader
// from following them.

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

// However long a playlist says its segments are, no duration read from it is taken as longer
// than this (a live client looks at its playlist again within it), and none as negative.
constexpr double kLongestHlsSeconds = 60;
// The highest sequence number a playlist may reach and still be followed: far beyond any real
// channel's, and far enough below the counter's end that counting past it cannot overflow.
constexpr std::int64_t kLastHlsSequence = std::int64_t{1} << 53;

struct HlsSegment {
  QUrl uri;            // resolved against the playlist's own address
  double seconds = 0;  // from 0 to kLongestHlsSeconds
  std::int64_t sequence = 0;
  bool discontinuity = false;  // its time stamps bear no relation to those of the one before
};

struct HlsVariant {
  QUrl uri;
  qint64 bandwidth = 0;
};

struct HlsPlaylist {
  std::vector<HlsVariant> variants;  // of a master playlist
  std::vector<HlsSegment> segments;  // of a media playlist
  double targetSeconds = 0;          // from 0 (not named) to kLongestHlsSeconds
  bool ended = false;                // a recording: it has an end, and the engine seeks in it
  bool encrypted = false;            // a key other than METHOD=NONE
  bool mapped = false;      // an initialisation section: fragmented MP4, no transport stream
  bool ranges = false;      // segments that are byte ranges of a file
  bool renditions = false;  // alternative renditions (sound, subtitles) fetched beside a variant
  bool imagesOnly = false;  // segments of still images, or of key frames alone
  bool sequenced = true;    // its sequence numbers are readable, from 0 to kLastHlsSequence

  bool Master() const { return !variants.empty(); }
  // The sequence number of the last segment; -1 when there is none.
  std::int64_t LastSequence() const { return segments.empty() ? -1 : segments.back().sequence; }
};

// The playlist `bytes` fetched from `location` (the address after any redirection).
HlsPlaylist ParseHls(const QByteArray& bytes, const QUrl& location);

// Whether efir reads the channel itself: a live media playlist (one that names its target
// duration) of MPEG-TS segments in the clear, whole files each, numbered within range; or a
// master playlist without renditions beside its variants, whose chosen variant decides.
bool IsPlainLive(const HlsPlaylist& playlist);

// How long to wait before the playlist is fetched again, for a wait of `seconds` asked for:
// never sooner than kShortestHlsRefreshMilliseconds, never later than kLongestHlsSeconds.
constexpr int kShortestHlsRefreshMilliseconds = 100;
int HlsRefreshMilliseconds(double seconds);

// The variant the engine would play: the highest bandwidth, the first of equals.
std::optional<QUrl> ChosenVariant(const HlsPlaylist& master);
