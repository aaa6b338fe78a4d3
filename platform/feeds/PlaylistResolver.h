#pragma once

// What the engine is given to play for an address. The engine would read an M3U playlist whole,
// however large it is, so an address that may be one is looked at before the engine gets it: a
// playlist is read here, within its bounds, and the engine gets its entries one at a time instead;
// an HLS playlist is one stream, which efir reads itself where it is a plain live one, and the
// engine otherwise.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <memory>
#include <optional>

#include "platform/feeds/PlaylistSource.h"

class PlaylistResolver {
 public:
  // `address` as typed, with any header fields after a "|". Addresses are looked at, by
  // Next(), until `deadline`, with `wait` handling the caller's events meanwhile.
  // A fetch sends `userAgent` when the address names none.
  PlaylistResolver(QByteArray address, QDeadlineTimer deadline, EventWait wait,
                   QByteArray userAgent = {});

  // The next address to try; nullopt when none is left. First the typed address, unless it is
  // an M3U playlist or its server sends nothing for the feeds' silence time; then the
  // playlist's entries in order (of a network playlist only those on the network, of a local
  // one those on the network or on the disk), an http(s) entry on the playlist's own server
  // taking the playlist's header fields unless it has its own. An entry that is an M3U
  // playlist itself, a playlist that cannot be had, or a server that sends nothing, is
  // skipped; once the deadline has passed, or 20 entries have been looked at, no entry is
  // left. An address that names one of the engine's descriptor sources (fd://, fdclose://,
  // FFmpeg's pipe:), also inside another, gives nothing at all.
  std::optional<QByteArray> Next();

  // The connection that looking at the address Next() gave last opened, for the engine to read
  // that stream from (a live HLS channel's segments, read on from the playlist fetched to look);
  // null when it made none that can be played so.
  std::shared_ptr<StreamFeed> TakeFeed() { return std::move(feed_); }

 private:
  QByteArray address_;
  QDeadlineTimer deadline_;
  EventWait wait_;
  QByteArray userAgent_;
  std::shared_ptr<StreamFeed> feed_;
  bool typedLookedAt_ = false;
  QList<QByteArray> entries_;
  qsizetype nextEntry_ = 0;
};
