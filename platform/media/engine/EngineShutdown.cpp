#include "platform/media/engine/EngineShutdown.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long the application's end waits for engines still ending. The program has saved
// everything by then, so an engine that is stuck is left behind rather than waited for.
constexpr auto kEndGrace = std::chrono::seconds(1);

struct Shutdown {
  Shutdown(mpv_handle* engine, std::unique_ptr<FrameRenderer> drawer, std::thread engineCaller)
      : handle(engine),
        renderer(std::move(drawer)),
        hasRenderer(renderer != nullptr),
        caller(std::move(engineCaller)) {}

  mpv_handle* handle;
  // Touched on the GUI thread only.
  std::unique_ptr<FrameRenderer> renderer;
  const bool hasRenderer;
  // Touched on the shutdown's own thread only.
  std::thread caller;
  // Guarded by `mutex`.
  bool coreAnswered = false;
  bool rendererFreed = false;
  bool ended = false;
  std::thread thread;
};

std::mutex mutex;
std::condition_variable changed;
// Set once the application's end has given up waiting: from then on nothing is posted to the
// GUI thread, and a render context not yet freed stays, with its engine.
bool leftBehind = false;
// Touched on the GUI thread only; the records' flags are guarded by `mutex`.
std::vector<std::unique_ptr<Shutdown>> shutdowns;
// The shutdowns the application's end has left to their threads.
int leftRunning = 0;

void FreeAnsweredRenderers();

// On the shutdown's own thread.
void ShutDown(Shutdown& shutdown) {
  // Answered once the core takes commands again; from then on freeing the render context
  // does not wait for it.
  const char* stop[] = {"stop", nullptr};
  mpv_command(shutdown.handle, stop);
  {
    std::unique_lock lock(mutex);
    shutdown.coreAnswered = true;
    if (shutdown.hasRenderer) {
      // Posted under the lock, so that the application's end cannot come in between.
      if (!leftBehind) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), FreeAnsweredRenderers,
                                  Qt::QueuedConnection);
      }
      changed.notify_all();
      changed.wait(lock, [&] { return shutdown.rendererFreed || leftBehind; });
      if (!shutdown.rendererFreed) return;
    }
  }
  if (shutdown.caller.joinable()) shutdown.caller.join();
  mpv_terminate_destroy(shutdown.handle);
  const std::lock_guard lock(mutex);
  shutdown.ended = true;
  changed.notify_all();
}

void FreeAnsweredRenderers() {
  for (const std::unique_ptr<Shutdown>& shutdown : shutdowns) {
    {
      const std::lock_guard lock(mutex);
      if (!shutdown->coreAnswered || !shutdown->renderer) continue;
    }
    shutdown->renderer.reset();
    const std::lock_guard lock(mutex);
    shutdown->rendererFreed = true;
    changed.notify_all();
  }
}

void JoinEnded() {
  std::erase_if(shutdowns, [](const std::unique_ptr<Shutdown>& shutdown) {
    {
      const std::lock_guard lock(mutex);
      if (!shutdown->ended) return false;
    }
    shutdown->thread.join();
    return true;
  });
}

bool AllEnded() {
  return std::ranges::all_of(
      shutdowns, [](const std::unique_ptr<Shutdown>& shutdown) { return shutdown->ended; });
}

// At the application's end, while the window system is still there for the render contexts.
void EndShutdowns() {
  const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
  for (;;) {
    FreeAnsweredRenderers();
    std::unique_lock lock(mutex);
    if (AllEnded()) break;
    const bool answered =
        std::ranges::any_of(shutdowns, [](const std::unique_ptr<Shutdown>& shutdown) {
          return shutdown->coreAnswered && shutdown->renderer;
        });
    if (answered) continue;
    if (changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      leftBehind = true;
      changed.notify_all();
      break;
    }
  }
  JoinEnded();
  // Each one left is still inside the engine, with what it uses: its record and its render
  // context stay, and the process ends without waiting for it (ExitNowIfEnginesRemain).
  for (std::unique_ptr<Shutdown>& shutdown : shutdowns) {
    shutdown->thread.detach();
    (void)shutdown->renderer.release();
    (void)shutdown.release();
  }
  leftRunning += static_cast<int>(shutdowns.size());
  shutdowns.clear();
}

}  // namespace

void ShutDownAway(mpv_handle* handle, std::unique_ptr<FrameRenderer> renderer, std::thread caller) {
  JoinEnded();
  static const bool endedWithTheApplication = [] {
    qAddPostRoutine(EndShutdowns);
    return true;
  }();
  (void)endedWithTheApplication;
  auto shutdown = std::make_unique<Shutdown>(handle, std::move(renderer), std::move(caller));
  shutdown->thread = std::thread(ShutDown, std::ref(*shutdown));
  shutdowns.push_back(std::move(shutdown));
}

int EnginesStillEnding() {
  JoinEnded();
  return leftRunning + static_cast<int>(shutdowns.size());
}

void ExitNowIfEnginesRemain(int status) {
  if (EnginesStillEnding() == 0) return;
  std::fflush(nullptr);
  std::_Exit(status);
}
