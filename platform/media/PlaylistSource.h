#pragma once

// What an address holds, looked at before it is played or imported: an M3U playlist, read
// within its bounds, or a stream. A playlist is told by its name (.m3u, .m3u8), its content
// type or its first line.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

struct PlaylistSource {
  enum class Kind { Playlist, Stream, Unreadable };
  Kind kind = Kind::Stream;
  QByteArray bytes;  // a playlist's text, at most kMaxPlaylistBytes
  QUrl location;     // where a playlist's relative entries are found
};

// What ends a fetch that has not come whole: its deadline, or also a close or the session's end
// that waits for it (BusyScope::CloseWaiting()).
enum class FetchEnds { AtDeadline, AtDeadlineOrClose };

// A local path or a file: URL is read from the disk; an http(s) URL is fetched, with the header
// fields after its "|", until `ends`, while the windows paint and take no input, unless its path
// names a kind of media (.ts, .mp4, ...); any other address is a stream without a look. Only what
// is named as a playlist is Unreadable when it cannot be had.
PlaylistSource ReadPlaylistSource(const QString& address, QDeadlineTimer deadline,
                                  FetchEnds ends = FetchEnds::AtDeadline);
