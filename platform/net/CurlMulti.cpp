/*
 * Runs libcurl transfers without blocking by letting the Qt event loop do libcurl's waiting.
 * Through OnSocket and OnTimer libcurl says which sockets and what time-out to wait for; a
 * notifier or the timer then calls Act, which lets libcurl work and passes finished transfers to
 * their callbacks. The first Add makes the multi handle and End destroys it; Remove without one
 * does nothing, and an Add after End makes a new one.
 */
#include "platform/net/CurlMulti.h"

#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A notifier let go of while it may be inside its own signal goes once that has returned.
void LetGo(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  // Disabled at once, since libcurl may close the socket before the deferred deletion runs.
  notifier->setEnabled(false);
  notifier.release()->deleteLater();
}

class Multi {
 public:
  Multi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Multi::OnSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Multi::OnTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
  }
  ~Multi() {
    // Transfers still registered are detached without their callbacks being called, and their easy
    // handles are not freed here.
    for (const auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
    for (auto& [socket, watched] : sockets_) {
      LetGo(watched.read);
      LetGo(watched.write);
    }
    curl_multi_cleanup(multi_);
  }
  Multi(const Multi&) = delete;
  Multi& operator=(const Multi&) = delete;

  void Add(CURL* easy, std::function<void(CURLcode)> done) {
    transfers_[easy] = std::move(done);
    // This makes libcurl ask for a short time-out through OnTimer, so the transfer starts from the
    // event loop, not inside this call.
    curl_multi_add_handle(multi_, easy);
  }

  void Remove(CURL* easy) {
    if (transfers_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
  }

 private:
  struct Watched {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
  };

  static int OnSocket(CURL* /*easy*/, curl_socket_t socket, int what, void* self,
                      void* /*socketData*/) {
    static_cast<Multi*>(self)->Watch(socket, what);
    return 0;
  }

  static int OnTimer(CURLM* /*multi*/, long milliseconds, void* self) {
    QTimer& timer = static_cast<Multi*>(self)->timer_;
    // Minus one means no time-out is wanted. Zero still goes through the timer, because libcurl
    // must not be called back from inside its own callback.
    if (milliseconds < 0) {
      timer.stop();
    } else {
      timer.start(static_cast<int>(milliseconds));
    }
    return 0;
  }

  void Watch(curl_socket_t socket, int what) {
    Watched& watched = sockets_[socket];
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    Notify(watched.read, socket, QSocketNotifier::Read, read);
    Notify(watched.write, socket, QSocketNotifier::Write, write);
    // For a removal both flags above are false, so the notifiers have already been let go of;
    // erasing alone would delete one that may be inside its signal.
    if (what == CURL_POLL_REMOVE) sockets_.erase(socket);
  }

  void Notify(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
              QSocketNotifier::Type type, bool wanted) {
    if (!wanted) {
      LetGo(notifier);
      return;
    }
    if (notifier) return;
    notifier = std::make_unique<QSocketNotifier>(socket, type);
    const int mask = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [this, socket, mask] { Act(socket, mask); });
  }

  void Act(curl_socket_t socket, int mask) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, mask, &running);
    TellDone();
  }

  // Each finished transfer hears its end outside libcurl's calls; one may end others meanwhile.
  void TellDone() {
    // Results are copied out first, as removing a handle invalidates its message.
    std::vector<std::pair<CURL*, CURLcode>> done;
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE)
        done.emplace_back(message->easy_handle, message->data.result);
    }
    for (const auto& [easy, code] : done) {
      const auto found = transfers_.find(easy);
      // A callback run earlier in this loop may have removed this transfer, which then hears
      // nothing.
      if (found == transfers_.end()) continue;
      // Moved out before Remove erases the entry; with the handle already detached, the callback
      // may add it again.
      const std::function<void(CURLcode)> tell = std::move(found->second);
      Remove(easy);
      tell(code);
    }
  }

  CURLM* multi_ = nullptr;
  QTimer timer_;
  std::map<CURL*, std::function<void(CURLcode)>> transfers_;
  std::map<curl_socket_t, Watched> sockets_;
};

std::unique_ptr<Multi> multi;

Multi& TheMulti() {
  if (!multi) multi = std::make_unique<Multi>();
  return *multi;
}

}  // namespace

namespace curlmulti {

void Add(CURL* easy, std::function<void(CURLcode)> done) { TheMulti().Add(easy, std::move(done)); }

void Remove(CURL* easy) {
  if (multi) multi->Remove(easy);
}

void Resume(CURL* easy) { curl_easy_pause(easy, CURLPAUSE_CONT); }

void End() { multi.reset(); }

}  // namespace curlmulti
