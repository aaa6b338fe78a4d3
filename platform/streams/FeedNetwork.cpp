#include "platform/streams/FeedNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "platform/streams/FeedBuffer.h"

namespace {

// What one read from the network takes at most, so that a slow reader is noticed soon.
constexpr qint64 kReadPiece = qint64{256} * 1024;
// What the network access buffers of a reply before it waits for us.
constexpr qint64 kReplyBuffer = qint64{1024} * 1024;

// One request on the network thread, owning its reply.
class FeedRequest {
 public:
  FeedRequest(QNetworkAccessManager& network, const QNetworkRequest& request,
              std::shared_ptr<FeedBuffer> buffer)
      : buffer_(std::move(buffer)), reply_(network.get(request)) {
    reply_->setReadBufferSize(kReplyBuffer);
    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &watch_,
                     [this] { Responded(); });
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, &watch_, [this] { Pull(); });
    QObject::connect(reply_.get(), &QNetworkReply::finished, &watch_, [this] { Finished(); });
  }
  ~FeedRequest() {
    // Only our own connections go: the reply's inner ones carry the abort to the connection.
    QObject::disconnect(reply_.get(), nullptr, &watch_, nullptr);
    reply_->abort();
  }
  FeedRequest(const FeedRequest&) = delete;
  FeedRequest& operator=(const FeedRequest&) = delete;

  void Pull() {
    if (refused_) return;
    while (reply_->bytesAvailable() > 0 && buffer_->HasRoom())
      buffer_->Received(reply_->read(std::min(reply_->bytesAvailable(), kReadPiece)));
  }

 private:
  void Responded() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is no stream.
    if (status >= 400) {
      refused_ = true;
      buffer_->Ended(FeedBuffer::End::Refused);
      return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    buffer_->Responded({reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                        reply_->url(), length.isValid() ? length.toLongLong() : -1});
  }

  void Finished() {
    Pull();
    const bool failed = reply_->error() != QNetworkReply::NoError;
    buffer_->Ended(failed ? FeedBuffer::End::Refused : FeedBuffer::End::Finished);
  }

  std::shared_ptr<FeedBuffer> buffer_;
  QObject watch_;
  std::unique_ptr<QNetworkReply> reply_;
  bool refused_ = false;
};

// The thread with its network access and its requests, which are touched only there.
class Network {
 public:
  Network() {
    thread_.setObjectName(QStringLiteral("efir-feeds"));
    context_.moveToThread(&thread_);
    thread_.start();
    Post([this] { access_ = std::make_unique<QNetworkAccessManager>(); });
  }
  ~Network() {
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          requests_.clear();
          access_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  std::uint64_t Start(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer) {
    const std::uint64_t id = ++lastId_;
    buffer->OnRoomMade([id] { feednetwork::Pull(id); });
    Post([this, id, request, buffer = std::move(buffer)] {
      requests_.emplace(id, std::make_unique<FeedRequest>(*access_, request, buffer));
    });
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
  void Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
  }

  QThread thread_;
  QObject context_;
  std::unique_ptr<QNetworkAccessManager> access_;
  std::map<std::uint64_t, std::unique_ptr<FeedRequest>> requests_;
  std::atomic<std::uint64_t> lastId_ = 0;
};

std::mutex networkMutex;
std::unique_ptr<Network> network;
bool networkEnded = false;

void EndNetwork() {
  const std::lock_guard lock(networkMutex);
  network.reset();
  networkEnded = true;
}

}  // namespace

namespace feednetwork {

std::uint64_t Start(const QNetworkRequest& request, std::shared_ptr<FeedBuffer> buffer) {
  const std::lock_guard lock(networkMutex);
  if (networkEnded) {
    buffer->Ended(FeedBuffer::End::Refused);
    return 0;
  }
  if (!network) {
    network = std::make_unique<Network>();
    qAddPostRoutine(EndNetwork);
  }
  return network->Start(request, std::move(buffer));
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
