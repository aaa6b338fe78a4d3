/*
 * Keeps one background thread for the connections and hands it all work as queued calls. The
 * functions at the end wrap the making of a connection in a closure, and a mutex guards the
 * thread's creation, use and end. The number given back is the key into a map that only closures
 * run on the thread touch, so the map needs no lock.
 */
#include "platform/streams/FeedNetwork.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "platform/streams/FeedBuffer.h"
#include "platform/streams/HlsFeed.h"
#include "platform/streams/HttpStream.h"

namespace {

// The thread with its streams, which are touched only there.
class Network {
 public:
  Network() {
    thread_.setObjectName(QStringLiteral("efir-feeds"));
    context_.moveToThread(&thread_);
    thread_.start();
  }
  ~Network() {
    // Connections hold sockets and timers, which must be destroyed on their own thread while it
    // still runs. This waits behind the calls already queued, so a connection about to be made is
    // cleared too.
    QMetaObject::invokeMethod(
        &context_, [this] { requests_.clear(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // `make` runs on the thread.
  std::uint64_t Start(FeedBuffer& buffer, std::function<std::unique_ptr<FeedConnection>()> make) {
    // Numbers begin at 1, so the 0 of a refused start matches no connection.
    const std::uint64_t id = ++lastId_;
    // The callback holds the number, not the connection: room made after a Close finds nothing in
    // the map and does nothing.
    buffer.OnRoomMade([id] { feednetwork::Pull(id); });
    Post([this, id, make = std::move(make)] { requests_.emplace(id, make()); });
    return id;
  }

  void Close(std::uint64_t id) {
    Post([this, id] { requests_.erase(id); });
  }

  void Pull(std::uint64_t id) {
    Post([this, id] {
      if (const auto request = requests_.find(id); request != requests_.end())
        request->second->Pull();
    });
  }

 private:
  // Queued even when called on the thread itself, so a connection is never pulled or destroyed
  // from inside its own handler.
  void Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
  }

  QThread thread_;
  QObject context_;
  std::map<std::uint64_t, std::unique_ptr<FeedConnection>> requests_;
  std::atomic<std::uint64_t> lastId_ = 0;
};

std::mutex networkMutex;
std::unique_ptr<Network> network;
bool networkEnded = false;

void EndNetwork() {
  const std::lock_guard lock(networkMutex);
  network.reset();
  // Keeps a late start from making a second thread, and thus from registering EndNetwork again.
  networkEnded = true;
}

std::uint64_t StartOnThread(FeedBuffer& buffer,
                            std::function<std::unique_ptr<FeedConnection>()> make) {
  const std::lock_guard lock(networkMutex);
  if (networkEnded) {
    buffer.Ended(FeedBuffer::End::Refused);
    return 0;
  }
  if (!network) {
    network = std::make_unique<Network>();
    qAddPostRoutine(EndNetwork);
  }
  return network->Start(buffer, std::move(make));
}

}  // namespace

namespace feednetwork {

std::uint64_t Start(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                    int silenceMilliseconds) {
  // Taken before `buffer` is moved into the closure, which then keeps the object alive.
  FeedBuffer& filled = *buffer;
  return StartOnThread(filled, [request, buffer = std::move(buffer), silenceMilliseconds] {
    return std::make_unique<HttpStream>(request, buffer, silenceMilliseconds);
  });
}

std::uint64_t StartHls(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer,
                       HlsStart start, int silenceMilliseconds) {
  FeedBuffer& filled = *buffer;
  return StartOnThread(
      filled, [request, buffer = std::move(buffer), start = std::move(start), silenceMilliseconds] {
        return std::make_unique<HlsFeed>(request, buffer, start, silenceMilliseconds);
      });
}

void Close(std::uint64_t request) {
  const std::lock_guard lock(networkMutex);
  if (network) network->Close(request);
}

void Pull(std::uint64_t request) {
  const std::lock_guard lock(networkMutex);
  if (network) network->Pull(request);
}

}  // namespace feednetwork
