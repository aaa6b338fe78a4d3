#include "platform/guide/GuideDownload.h"

#include <QFile>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/net/NetworkThread.h"
#include "platform/net/Transfer.h"

namespace {

const QByteArray kUserAgent = "efir/1.0";
// A guide server may think for a while before a large file starts.
constexpr std::chrono::seconds kSilence{60};
constexpr std::chrono::milliseconds kCancelCheck{100};

// One fetch: its transfer made, read and dropped on the network thread, its end waited for on
// the guide's thread. While its transfer lives it keeps itself, so that a wait given up on
// never frees what the network thread still uses.
class GuideFetch final : public TransferSink, public std::enable_shared_from_this<GuideFetch> {
 public:
  // The body goes to the file at `path`; without one, its first `headSize` bytes are kept.
  GuideFetch(const std::string& path, std::size_t headSize)
      : file_(QString::fromStdString(path)), toFile_(!path.empty()), headSize_(headSize) {}

  // Whether the body came whole (or, for a head, as much of it as was asked).
  bool Run(const std::string& address, const std::atomic<bool>& cancel) {
    if (toFile_ && !file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QUrl url(QString::fromStdString(address));
    if (!network::Post([self = shared_from_this(), url] { self->Start(url); })) return false;
    std::unique_lock lock(mutex_);
    while (!ended_.wait_for(lock, kCancelCheck, [this] { return done_; })) {
      if (!cancel) continue;
      lock.unlock();
      if (network::Post([self = shared_from_this()] { self->Drop(); })) {
        lock.lock();
        ended_.wait(lock, [this] { return done_; });
      }
      return false;
    }
    return whole_;
  }

  std::string TakeHead() {
    const std::lock_guard lock(mutex_);
    return std::move(head_);
  }

  void Responded(const TransferResponse& /*response*/) override {}

  Take Received(QByteArrayView bytes) override {
    if (!toFile_) {
      const std::lock_guard lock(mutex_);
      head_.append(bytes.data(),
                   std::min(static_cast<std::size_t>(bytes.size()), headSize_ - head_.size()));
      return head_.size() < headSize_ ? Take::Taken : Take::Enough;
    }
    written_ += bytes.size();
    if (written_ > kMaxGuideBytes || file_.write(bytes.data(), bytes.size()) != bytes.size()) {
      failed_ = true;
      return Take::Enough;
    }
    return Take::Taken;
  }

  void Ended(TransferEnd end, const TransferResponse& /*response*/) override {
    const bool whole = end == TransferEnd::Finished || (!toFile_ && end == TransferEnd::Stopped);
    const bool kept = !toFile_ || file_.flush();
    Finish(whole && kept && !failed_);
    Drop();
  }

 private:
  // Network thread only: the fetches under way there, let go of when the application ends.
  static std::set<GuideFetch*>& Live() {
    static std::set<GuideFetch*> live;
    static const bool droppedAtEnd = [] {
      network::AtEnd([] {
        for (GuideFetch* fetch : std::set<GuideFetch*>(live)) fetch->Drop();
      });
      return true;
    }();
    (void)droppedAtEnd;
    return live;
  }

  void Start(const QUrl& url) {
    TransferRequest request;
    request.url = url;
    request.userAgent = kUserAgent;
    request.silence = kSilence;
    keep_ = shared_from_this();
    Live().insert(this);
    transfer_ = std::make_unique<Transfer>(request, *this);
  }

  // Ends the transfer, if any; the last use of this fetch on the network thread.
  void Drop() {
    Live().erase(this);
    transfer_.reset();
    Finish(false);
    const std::shared_ptr<GuideFetch> last = std::move(keep_);
  }

  void Finish(bool whole) {
    const std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
    whole_ = whole;
    ended_.notify_all();
  }

  QFile file_;
  const bool toFile_;
  const std::size_t headSize_;
  std::string head_;
  qint64 written_ = 0;
  bool failed_ = false;
  std::unique_ptr<Transfer> transfer_;  // network thread only
  std::shared_ptr<GuideFetch> keep_;    // while the transfer lives
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool whole_ = false;
};

}  // namespace

bool GuideDownload::Fetch(const std::string& address, const std::string& path,
                          const std::atomic<bool>& cancel) {
  return std::make_shared<GuideFetch>(path, 0)->Run(address, cancel);
}

std::string GuideDownload::Head(const std::string& address, std::size_t size,
                                const std::atomic<bool>& cancel) {
  if (size == 0) return {};
  const auto fetch = std::make_shared<GuideFetch>(std::string(), size);
  fetch->Run(address, cancel);
  return fetch->TakeHead();
}
