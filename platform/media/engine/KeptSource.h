#pragma once

// What efir keeps of a stream it fetches itself, handed to the engine as sources of ours: each
// "efirkept://N" reads it from one key frame on, on the engine's thread, through the ring and
// memory and on as the feed brings more. Once the engine reads from here, the feed goes on for
// the keeping alone.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pipe/FeedBuffer.h"
#include "platform/timeshift/KeptReader.h"
#include "platform/timeshift/KeptStream.h"

struct mpv_handle;

// Lets the player open kept sources.
void AddKeptProtocol(mpv_handle* handle);

class KeptSource : public std::enable_shared_from_this<KeptSource> {
 public:
  struct Offer {
    QByteArray address;
    // The presentation time of the key frame it starts at.
    double seconds = 0;
  };

  KeptSource(std::shared_ptr<const KeptStream> kept, std::shared_ptr<FeedBuffer> feed);
  // Ends the readers the engine still has.
  ~KeptSource();
  KeptSource(const KeptSource&) = delete;
  KeptSource& operator=(const KeptSource&) = delete;

  // An address that reads from the key frame at or before `seconds` (the oldest kept, when all
  // are later), to be opened once; nullopt while none is kept.
  std::optional<Offer> At(double seconds);
  // The presentation times of the newest picture kept and of the oldest key frame kept.
  std::optional<double> NewestSeconds() const { return kept_->NewestSeconds(); }
  std::optional<double> OldestSeconds() const { return kept_->OldestSeconds(); }
  // Whether the feed went on without the engine, which still reads it: the engine has
  // stopped reading for longer than the feed would hold for it, so it cannot play on.
  bool LeftBehind() const { return !offered_ && feed_->Drained(); }
  // `letGo` is called on the GUI thread when the feed, by itself, has let the engine go.
  void OnLetGo(std::function<void()> letGo);
  // Whether the feed goes on for the keeping alone: the engine's close no longer ends it.
  bool FeedLetGo() const { return feed_->Drained(); }

 private:
  const std::shared_ptr<const KeptStream> kept_;
  const std::shared_ptr<FeedBuffer> feed_;
  // Whether the engine has been given a reader of what is kept: the feed is let go then.
  bool offered_ = false;
  // Those not yet opened.
  std::vector<std::uint64_t> offers_;
  std::vector<std::weak_ptr<KeptReader>> readers_;
  std::function<void()> letGo_;
};
