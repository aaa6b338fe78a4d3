#pragma once

// Reading an M3U or M3U8 playlist into its entries: plain or extended, in UTF-8 or UTF-16 (with
// or without a byte order mark) or, when it is not valid UTF-8, Windows-1251, with CRLF, LF or
// CR line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

// However large a playlist, no more than this much of it is read, and no more entries kept.
constexpr qsizetype kMaxPlaylistBytes = qsizetype{16} * 1024 * 1024;
constexpr std::size_t kMaxPlaylistEntries = 200'000;

struct PlaylistEntry {
  QString name;
  QString address;
  // The #EXTINF attributes that tie the entry to a programme guide: the guide's channel id
  // (tvg-id), the name the guide knows it by (tvg-name), and its logo's address (tvg-logo).
  QString guideId = {};
  QString guideName = {};
  QString logo = {};

  bool operator==(const PlaylistEntry&) const = default;
};

struct M3uPlaylist {
  // An HLS playlist (one with #EXT-X- tags) is one stream, not a list of streams.
  bool hls = false;
  std::vector<PlaylistEntry> entries;
  // The programme guides the header line names (url-tvg, x-tvg-url: comma-separated lists),
  // in order, each once: http(s) addresses, and for a local playlist local files as paths.
  QStringList guides;
};

// Whether bytes start as an extended M3U playlist does ("#EXTM3U", after any byte order mark).
bool StartsAsPlaylist(const QByteArray& bytes);

// Whether a response's content type is one of a playlist (…mpegurl).
bool TypedAsPlaylist(const QByteArray& contentType);

// Cuts bytes read past kMaxPlaylistBytes back to the last whole line within the bound.
void BoundPlaylistBytes(QByteArray& bytes);

// The entries of the playlist `bytes` found at `location` (a file: URL for a local file).
// A relative entry is resolved against the location. A playlist from the network keeps only
// its network addresses: local paths and file: URLs are skipped. An entry's name is its
// #EXTINF title, or the last part of its address when it has none. #EXTVLCOPT user agent and
// referrer lines before an http(s) entry are written into its address after a "|", and so are
// the #EXTINF attributes that name them (user-agent, http-user-agent, http-referrer, referer)
// where neither such a line nor the address's own "|" fields give the same field.
// The bytes are let go of once decoded, when the caller gave them up.
M3uPlaylist ParseM3u(QByteArray bytes, const QUrl& location);
