#pragma once

#include <QObject>

// What the network thread holds for one feed: it fills the feed's buffer, and reads on when a
// reader has made room there. Lives on that thread.
class FeedConnection : public QObject {
 public:
  // Reads on while the buffer has room.
  virtual void Pull() = 0;
};
