#pragma once

// The bytes of one stream between the network thread that receives them and the engine's
// thread that reads them, with what the response told of itself. Every member may be called
// from any thread.

#include <QByteArray>
#include <QUrl>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/net/Transfer.h"
#include "platform/pipe/ReadyTrim.h"
#include "platform/streams/M3uPlaylist.h"

// How a feed's connection ended, as its transport told it.
struct FeedOutcome {
  TransferEnd end = TransferEnd::Finished;
  int status = 0;  // of a refusal
};

class FeedBuffer {
 public:
  // While kept ready, no more than this is held: a stream that its trim cannot bring within it
  // is no stream to keep.
  static constexpr qsizetype kMaxReadyBytes = qsizetype{64} * 1024 * 1024;
  // While read, the network is read no further ahead of the reader than this: a whole
  // playlist within its bound.
  static constexpr qsizetype kMaxAheadBytes = kMaxPlaylistBytes + qsizetype{1024} * 1024;

  enum class End { None, Finished, Refused };

  struct Response {
    QByteArray contentType;
    QUrl location;            // after redirections
    qint64 length = -1;       // -1: not told, as for a live stream
    bool byteRanges = false;  // parts of it may be asked for, as of a file
  };

  // The network side. `roomMade` is called, from the reader's thread, when a reader has made
  // room in a buffer that was full.
  void Responded(Response response);
  void Received(const QByteArray& bytes);
  void Ended(End end, FeedOutcome outcome = {});
  // Ends the stream as refused, whatever came before: one fetch of a stream that comes in
  // many was refused.
  void Refuse(FeedOutcome outcome);
  // Ends the stream as one that cannot be read as it comes, with nothing held.
  void Unfit();
  // A stream that comes in whole segments starts its next one.
  void SegmentStarts();
  bool HasRoom() const;
  void OnRoomMade(std::function<void()> roomMade);
  // `change`, when set, is called on the network thread after each arrival and at the end.
  void OnChange(std::function<void()> change);
  // `tap`, when set, is given what is held at once (on the caller's thread, with the buffer's
  // lock held), then every byte that comes, on the network thread, as it comes.
  void Tap(std::function<void(const QByteArray&)> tap);

  // Lets the reader go, for the tap alone: what comes goes only to the tap, the transfer never
  // waits for a reader, and the reader's going no longer ends the connection; a reader waits
  // until it is cancelled or the stream ends. At once by Drain; by DrainPast once more than
  // `held` bytes wait for the reader (one that has stopped reading).
  void Drain();
  void DrainPast(qsizetype held);
  bool Drained() const;
  // `drained`, when set, is called on the network thread once DrainPast has let the reader go.
  void OnDrained(std::function<void()> drained);

  // The reader's side: blocks until bytes are there (copies at most `size` of them), the
  // stream ends (0) or fails before any byte or is cancelled (-1).
  std::int64_t Read(char* into, std::uint64_t size);
  void Cancel();
  // The reader has closed the stream for good: `readerGone` is called, from its thread.
  void ReaderGone();
  void OnReaderGone(std::function<void()> readerGone);

  // Kept ready, the buffer holds the stream only from where `trim` lets a reader join it; read
  // (null), it holds every byte not yet read.
  void KeepTrimmed(std::shared_ptr<ReadyTrim> trim);
  // Kept ready so, a stream that comes in segments holds only its latest one.
  void KeepLastSegment(bool keep);
  bool KeptReady() const;

  // What the owner looks at.
  End Ending() const;
  FeedOutcome Outcomes() const;
  Response Responses() const;
  QByteArray Head(qsizetype length) const;
  qsizetype Held() const;
  // Whether any byte of the stream has come, held or not.
  bool Arrived() const;
  // Whether the bytes are not what the trim keeps, or were not brought within the bound, or
  // cannot be read as they come.
  bool NotTransportStream() const;
  // Everything held, taken out of the buffer.
  QByteArray TakeAll();

 private:
  void TrimForReady();
  // Lets go of what is held, as no stream to keep.
  void Drop();
  bool KeptReadyLocked() const { return trim_ || keepLastSegment_; }
  // Returns what to call once the lock is let go: the transfer may have waited for room.
  std::function<void()> DrainLocked();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Response response_;
  QByteArray held_;
  End end_ = End::None;
  FeedOutcome outcome_;
  bool arrived_ = false;
  bool cancelled_ = false;
  std::shared_ptr<ReadyTrim> trim_;
  bool keepLastSegment_ = false;
  bool notTransportStream_ = false;
  // -1: the reader is waited for.
  qsizetype drainPast_ = -1;
  bool drained_ = false;
  std::function<void()> roomMade_;
  std::function<void()> readerGone_;
  std::function<void()> change_;
  std::function<void(const QByteArray&)> tap_;
  std::function<void()> drainedTold_;
};
