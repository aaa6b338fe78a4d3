#pragma once

// A stream that efir has fetched itself, handed to the engine as a source of ours: the engine
// reads the feed's bytes, on its own thread, through "efirsrc://N".

#include <QByteArray>
#include <cstdint>
#include <memory>

#include "platform/feeds/StreamFeed.h"

struct mpv_handle;

// Lets the player open feed sources.
void AddFeedProtocol(mpv_handle* handle);

// The feed offered to the engine under an address of its own while this lives; the engine
// opens it once. Going, it ends the feed's connection, so that the next one to the same
// provider is made only after it has gone; a reader still gets what is held.
class FeedSource {
 public:
  explicit FeedSource(std::shared_ptr<StreamFeed> feed);
  ~FeedSource();
  FeedSource(const FeedSource&) = delete;
  FeedSource& operator=(const FeedSource&) = delete;

  const QByteArray& EngineAddress() const { return address_; }

 private:
  std::shared_ptr<StreamFeed> feed_;
  std::uint64_t id_;
  QByteArray address_;
};
