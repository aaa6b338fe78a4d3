#pragma once

// One stream's transfer into a feed's buffer: the bytes go in as they come while the buffer has
// room, the transfer pausing while it has none. Lives on the network thread.

#include <memory>

#include "platform/net/Transfer.h"
#include "platform/pipe/FeedConnection.h"

class FeedBuffer;

class StreamTransfer : public FeedConnection, public TransferSink {
 public:
  // Starts at once.
  StreamTransfer(const TransferRequest& request, std::shared_ptr<FeedBuffer> buffer);

  // Goes on once a reader has made room.
  void Pull() override;

 private:
  void Responded(const TransferResponse& response) override;
  Take Received(QByteArrayView bytes) override;
  void Ended(TransferEnd end, const TransferResponse& response) override;

  std::shared_ptr<FeedBuffer> buffer_;
  Transfer transfer_;
};
