/*
 * Each connection lives in a map under its number, and other threads reach it only by posting that
 * number to the network thread.
 */
#include "platform/feeds/FeedConnections.h"

#include <atomic>
#include <map>

#include "platform/net/NetworkThread.h"
#include "platform/pipe/FeedBuffer.h"
#include "platform/pipe/FeedConnection.h"

namespace {

// Touched on the network thread only.
std::map<std::uint64_t, std::unique_ptr<FeedConnection>> connections;
std::atomic<std::uint64_t> lastId = 0;

// A pull that runs after the connection was erased finds no entry and does nothing.
void Pull(std::uint64_t id) {
  network::Post([id] {
    if (const auto found = connections.find(id); found != connections.end()) found->second->Pull();
  });
}

}  // namespace

namespace feedconnections {

std::uint64_t Start(FeedBuffer& buffer, std::function<std::unique_ptr<FeedConnection>()> make) {
  const std::uint64_t id = ++lastId;
  // Numbers count up from 1, so exactly one call registers the clearing, whichever thread it comes
  // from.
  const bool first = id == 1;
  if (first) network::AtEnd([] { connections.clear(); });
  buffer.OnRoomMade([id] { Pull(id); });
  if (!network::Post([id, make = std::move(make)] { connections.emplace(id, make()); })) {
    buffer.Ended(FeedBuffer::End::Refused, {TransferEnd::Unreachable, 0});
    return 0;
  }
  return id;
}

void Close(std::uint64_t connection) {
  // Erasing 0, from a refused start, or a number already gone changes nothing.
  network::Post([connection] { connections.erase(connection); });
}

}  // namespace feedconnections
