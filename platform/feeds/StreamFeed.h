#pragma once

// One connection to a stream over http(s) that efir makes itself, on the network thread, its
// bytes held in a buffer for the engine to read. A connection that brings nothing for the
// feeds' silence time (FeedTimings.h) has failed. The connection goes with the feed, or before
// it with Close, or once the engine has closed the stream it read from the feed. Made, closed
// and destroyed on the GUI thread.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/feeds/EventWait.h"
#include "platform/hls/HlsStart.h"
#include "platform/pipe/FeedBuffer.h"

class StreamFeed {
 public:
  // Until this much has come, the first line cannot tell a playlist from a stream.
  static constexpr qsizetype kPlaylistHeadBytes = 10;

  // Connects to `address` as typed (header fields after a "|"), sending `userAgent` when the
  // address names none.
  StreamFeed(const QByteArray& address, const QByteArray& userAgent);
  // Reads the live HLS channel of `address` itself, its segments one after the other as one
  // transport stream (HlsFeed), from its playlist as `start` has it.
  StreamFeed(const QByteArray& address, const QByteArray& userAgent, const HlsStart& start);
  ~StreamFeed();
  StreamFeed(const StreamFeed&) = delete;
  StreamFeed& operator=(const StreamFeed&) = delete;

  FeedBuffer& Buffer() const { return *buffer_; }
  std::shared_ptr<FeedBuffer> SharedBuffer() const { return buffer_; }
  // The provider the connection goes to: scheme, host and port.
  const QString& Provider() const { return provider_; }
  // How many other connections to the provider were open when this one was made.
  int OpenBeside() const { return openBeside_; }
  // Whether it reads a live HLS channel, fetch after fetch.
  bool Hls() const { return hls_; }

  // Runs `wait` until `done` holds, the stream has ended, or `deadline` has passed.
  void WaitFor(const std::function<bool()>& done, QDeadlineTimer deadline, const EventWait& wait);

  // Whether the engine can play it as it comes: a reply that tells no length, or a transport
  // stream whose parts cannot be asked for, as a live channel that tells a false length. A
  // file, a reply of known length that can be read in parts or holds no transport stream,
  // may need seeking, which a feed cannot do, and its end is an end, not a break to connect
  // again after.
  bool Playable() const;

  // Whether what has come is a playlist, by its content type or its first line.
  bool HoldsPlaylist() const;

  // Kept ready, the feed holds only what a reader can start from: a transport stream from its
  // latest key frame, an HLS channel its latest segment.
  void KeepReady(bool keep);

  // Ends the connection at once; a reader still gets what is held.
  void Close();

 private:
  void Opened();
  void CloseWithTheReader();

  QString provider_;
  std::shared_ptr<FeedBuffer> buffer_ = std::make_shared<FeedBuffer>();
  // A plain stream's, kept across the times it is kept ready.
  std::shared_ptr<ReadyTrim> trim_;
  std::uint64_t connection_ = 0;
  bool closed_ = false;
  bool hls_ = false;
  int openBeside_ = 0;
};

// The stream of `address` plays from now on (empty: none does), whoever reads it: its
// connection counts as one to its provider when a feed is made. GUI thread only.
void PlayingFrom(const QByteArray& address);
