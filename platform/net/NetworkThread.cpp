#include "platform/net/NetworkThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/CurlMulti.h"

namespace {

// The thread gets this long to end what it runs when the application ends.
constexpr int kEndMilliseconds = 1000;
constexpr QLatin1StringView kThreadName("efir-feeds");

class Thread {
 public:
  Thread() {
    thread_.setObjectName(kThreadName);
    context_.moveToThread(&thread_);
    thread_.start();
  }
  ~Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when the thread has not ended within the deadline.
  bool Stop(std::vector<std::function<void()>> atEnd) {
    // What runs there goes on the thread, with its transfers, before the multi handle.
    // The loop ends only after this, so everything posted before it runs first.
    Post([atEnd = std::move(atEnd)] {
      for (auto call = atEnd.rbegin(); call != atEnd.rend(); ++call) (*call)();
      curlmulti::End();
      QThread::currentThread()->quit();
    });
    return thread_.wait(QDeadlineTimer(kEndMilliseconds));
  }

  void Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
  }

 private:
  QThread thread_;
  QObject context_;
};

std::mutex threadMutex;
std::unique_ptr<Thread> thread;
std::vector<std::function<void()>> atEnd;
bool ended = false;
// A thread still inside a call at the end is left to the process's own end, never destroyed
// under it.
Thread* leftRunning = nullptr;

void End() {
  std::unique_ptr<Thread> stopping;
  std::vector<std::function<void()>> calls;
  {
    // Calls made on the thread while it ends find it ended.
    const std::lock_guard lock(threadMutex);
    ended = true;
    stopping = std::move(thread);
    calls = std::move(atEnd);
  }
  if (stopping && !stopping->Stop(std::move(calls))) leftRunning = stopping.release();
}

}  // namespace

namespace network {

bool Post(std::function<void()> call) {
  const std::lock_guard lock(threadMutex);
  if (ended) return false;
  if (!thread) {
    thread = std::make_unique<Thread>();
    qAddPostRoutine(End);
  }
  thread->Post(std::move(call));
  return true;
}

void AtEnd(std::function<void()> call) {
  const std::lock_guard lock(threadMutex);
  atEnd.push_back(std::move(call));
}

}  // namespace network
