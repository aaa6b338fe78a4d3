// Qt offers no signal for a lost display; its plugins only print a warning before they exit (the
// X11 one through exit, from the GUI thread or from Xlib's error handler, the Wayland one
// through _exit, from its thread that reads the compositor's events). The message handler sees
// that warning first, on the thread that prints it.

#include "platform/forms/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// The beginnings of the lines Qt's X11 and Wayland plugins print before they end the process.
constexpr std::array<QLatin1StringView, 3> kLostDisplayLines{
    QLatin1StringView("The X11 connection broke"),
    QLatin1StringView("The Wayland connection broke"),
    QLatin1StringView("The Wayland connection experienced a fatal error"),
};

// How long the thread that noticed the loss holds the plugin's exit back while the GUI thread
// finishes whatever it does and runs the last work, which ends the process. A GUI thread stuck
// for longer leaves the end to the plugin.
constexpr auto kGuiThreadGrace = std::chrono::seconds(5);

QtMessageHandler previousHandler = nullptr;
std::mutex watchMutex;
// Guarded by watchMutex.
const DisplayLoss* watching = nullptr;
std::atomic<bool> lost{false};
// Touched on the GUI thread only.
bool workStarted = false;

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

bool IsLostDisplayLine(const QString& message) {
  for (const QLatin1StringView line : kLostDisplayLines) {
    if (message.startsWith(line)) return true;
  }
  return false;
}

// On the GUI thread: the last work, then the end of the process.
void RunLastWork() {
  if (workStarted) return;
  workStarted = true;
  std::function<int()> work;
  {
    const std::lock_guard lock(watchMutex);
    if (watching == nullptr) return;
    work = watching->LastWork();
  }
  const int status = work();
  std::fflush(nullptr);
  std::_Exit(status);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousHandler != nullptr) previousHandler(type, context, message);
  if (!IsLostDisplayLine(message)) return;
  const bool first = !lost.exchange(true);
  if (OnGuiThread()) {
    RunLastWork();
    return;
  }
  if (first && QCoreApplication::instance() != nullptr)
    QMetaObject::invokeMethod(QCoreApplication::instance(), RunLastWork, Qt::QueuedConnection);
  std::this_thread::sleep_for(kGuiThreadGrace);
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<int()> lastWork) : lastWork_(std::move(lastWork)) {
  {
    const std::lock_guard lock(watchMutex);
    watching = this;
  }
  previousHandler = qInstallMessageHandler(Handle);
}

DisplayLoss::~DisplayLoss() {
  qInstallMessageHandler(previousHandler);
  const std::lock_guard lock(watchMutex);
  watching = nullptr;
}

bool DisplayLoss::Lost() { return lost; }
