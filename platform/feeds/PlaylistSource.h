#pragma once

// What an address holds, looked at before it is played or imported: an M3U playlist, read
// within its bounds, or a stream. A playlist is told by its name (.m3u, .m3u8), its content
// type or its first line.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/feeds/EventWait.h"

class StreamFeed;

struct PlaylistSource {
  enum class Kind { Playlist, Stream, Unreadable };
  Kind kind = Kind::Stream;
  QByteArray bytes;  // a playlist's text, at most kMaxPlaylistBytes
  QUrl location;     // where a playlist's relative entries are found
  // A stream fetched to be looked at, its connection kept open for the engine to read; null
  // when it was not fetched, or cannot be played from a feed.
  std::shared_ptr<StreamFeed> feed;
};

// Whether an http(s) address's path names a kind of media (.ts, .mp4, ...), which is not
// looked at before it is imported.
bool AddressNamedAsMedia(const QString& address);

// Whether an http(s) address's path names an MPEG-TS stream (.ts), which efir can read on
// itself from the connection it looks with.
bool AddressNamedAsTransportStream(const QString& address);

// A local path or a file: URL is read from the disk; an http(s) URL is fetched, with the header
// fields after its "|", until `deadline` or until `wait` says to stop, `wait` handling the
// events meanwhile, unless its path names a kind of media (.ts, .mp4, ...); any other address is
// a stream without a look. Only what is named as a playlist is Unreadable when it cannot be had.
// A fetch sends `userAgent` when the address names none.
PlaylistSource ReadPlaylistSource(const QString& address, QDeadlineTimer deadline,
                                  const EventWait& wait, const QByteArray& userAgent = {});

// The same, for an address about to play: one named as an MPEG-TS stream is fetched too, so
// that a live channel plays from that one connection; a server that sends nothing for the
// feeds' silence time makes the address Unreadable, a connection that failed.
PlaylistSource ReadSourceToPlay(const QString& address, QDeadlineTimer deadline,
                                const EventWait& wait, const QByteArray& userAgent = {});
