/*
 * Passes a transfer's reply, bytes and end on to a buffer shared with the feed.
 */
#include "platform/feeds/StreamTransfer.h"

#include "platform/pipe/FeedBuffer.h"

// `buffer_` is declared before `transfer_`, so callbacks from the starting transfer find it set.
StreamTransfer::StreamTransfer(const TransferRequest& request, std::shared_ptr<FeedBuffer> buffer)
    : buffer_(std::move(buffer)), transfer_(request, *this) {}

void StreamTransfer::Pull() { transfer_.Resume(); }

void StreamTransfer::Responded(const TransferResponse& response) {
  buffer_->Responded(
      {response.contentType, response.location, response.length, response.byteRanges});
}

TransferSink::Take StreamTransfer::Received(QByteArrayView bytes) {
  // The size of `bytes` is not weighed: a piece goes in whole or not at all.
  if (!buffer_->HasRoom()) return Take::Full;
  buffer_->Received(bytes.toByteArray());
  return Take::Taken;
}

// Any end but Finished counts as Refused, even after bytes came.
void StreamTransfer::Ended(TransferEnd end, const TransferResponse& response) {
  // What came before the end stays to be read.
  buffer_->Ended(
      end == TransferEnd::Finished ? FeedBuffer::End::Finished : FeedBuffer::End::Refused,
      {end, response.status});
}
