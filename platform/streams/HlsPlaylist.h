#pragma once

// What an HLS playlist tells a client that reads a live channel itself: the variants of a
// master playlist, or the segments of a media playlist with what would keep a plain reader
// from following them.

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

struct HlsSegment {
  QUrl uri;  // resolved against the playlist's own address
  double seconds = 0;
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
  double targetSeconds = 0;
  bool ended = false;       // a recording: it has an end, and the engine seeks in it
  bool encrypted = false;   // a key other than METHOD=NONE
  bool mapped = false;      // an initialisation section: fragmented MP4, no transport stream
  bool ranges = false;      // segments that are byte ranges of a file
  bool renditions = false;  // alternative renditions (sound, subtitles) fetched beside a variant

  bool Master() const { return !variants.empty(); }
  // The sequence number of the last segment; -1 when there is none.
  std::int64_t LastSequence() const { return segments.empty() ? -1 : segments.back().sequence; }
};

// The playlist `bytes` fetched from `location` (the address after any redirection).
HlsPlaylist ParseHls(const QByteArray& bytes, const QUrl& location);

// Whether efir reads the channel itself: a live media playlist (one that names its target
// duration) of MPEG-TS segments in the clear, whole files each; or a master playlist without
// renditions beside its variants, whose chosen variant decides.
bool IsPlainLive(const HlsPlaylist& playlist);

// The variant the engine would play: the highest bandwidth, the first of equals.
std::optional<QUrl> ChosenVariant(const HlsPlaylist& master);
