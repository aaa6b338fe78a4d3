#pragma once

// What a dropped address holds: a playlist to split into channels, or a stream that is one
// channel. A playlist is told by its name (.m3u, .m3u8), its content type or its first line.

#include <QByteArray>
#include <QString>
#include <QUrl>

struct DroppedSource {
  enum class Kind { Playlist, Stream, Unreadable };
  Kind kind = Kind::Stream;
  QByteArray bytes;  // a playlist's text, at most kMaxPlaylistBytes
  QUrl location;     // where a playlist's relative entries are found
};

// A local path or a file: URL is read from the disk; an http(s) URL is fetched, within
// kFetchMilliseconds, while the windows paint and take no input; any other address is a
// stream without a look. Only what is named as a playlist is Unreadable when it cannot be had.
DroppedSource ReadDropped(const QString& address);

constexpr int kFetchMilliseconds = 10'000;
