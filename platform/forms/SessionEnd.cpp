// Signals reach the GUI thread through a pipe (the self-pipe trick): the handler only writes one
// byte, which is safe in a signal handler, and a socket notifier reads it in the event loop.

#include "platform/forms/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/forms/BusyScope.h"

namespace {

constexpr std::array kSessionSignals{SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t signalWriteFd = -1;
std::array<struct sigaction, kSessionSignals.size()> previousActions{};
bool ending = false;

void WriteSignalByte(int /*signal*/) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already holds a pending request.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
  errno = savedErrno;
}

// Sets the session's end under way for as long as it lives.
class EndingScope {
 public:
  EndingScope() : previous_(ending) { ending = true; }
  ~EndingScope() { ending = previous_; }
  EndingScope(const EndingScope&) = delete;
  EndingScope& operator=(const EndingScope&) = delete;

 private:
  bool previous_;
};

}  // namespace

SessionEnd::SessionEnd(QWidget* window) : window_(window) {
  if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    qWarning("The program cannot watch for the session's end: %s", std::strerror(errno));
    return;
  }
  signalWriteFd = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::OnSignal);

  struct sigaction action {};
  action.sa_handler = WriteSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSessionSignals.size(); ++i)
    sigaction(kSessionSignals[i], &action, &previousActions[i]);

  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) return;
  connect(application, &QGuiApplication::commitDataRequest, this, &SessionEnd::OnCommitData);
  connect(application, &QCoreApplication::aboutToQuit, this, &SessionEnd::OnAboutToQuit);
}

SessionEnd::~SessionEnd() {
  ending = false;
  if (pipe_[0] < 0) return;
  for (std::size_t i = 0; i < kSessionSignals.size(); ++i)
    sigaction(kSessionSignals[i], &previousActions[i], nullptr);
  signalWriteFd = -1;
  notifier_->setEnabled(false);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

bool SessionEnd::Ending() { return ending; }

void SessionEnd::OnSignal() {
  char bytes[64];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  if (terminating_) return;
  terminating_ = true;
  OutsideWait(&SessionEnd::Terminate);
}

void SessionEnd::OnCommitData(QSessionManager& /*manager*/) {
  // The session manager ends the program afterwards, or lets it run when the logout is cancelled.
  OutsideWait(&SessionEnd::CloseOpenWindow);
}

void SessionEnd::OnAboutToQuit() {
  if (!terminating_) CloseOpenWindow();
}

int SessionEnd::Exec() {
  // QCoreApplication::exit only ends the loops that run: the one of a box of the start-up.
  if (endBeforeLoop_) return *endBeforeLoop_;
  looping_ = true;
  return QCoreApplication::exec();
}

void SessionEnd::OutsideWait(void (SessionEnd::*step)()) {
  if (!BusyScope::Active()) {
    (this->*step)();
    return;
  }
  // No window closes while the program waits inside a platform call; the step follows the wait.
  BusyScope::AfterWait([self = QPointer<SessionEnd>(this), step] {
    if (self) (self->*step)();
  });
}

void SessionEnd::Terminate() {
  ending = true;
  // The user's close would have ended the message loop; a failed one must not keep the program.
  const int code = CloseWindow() ? 0 : 1;
  if (!looping_) endBeforeLoop_ = code;
  QCoreApplication::exit(code);
}

void SessionEnd::CloseOpenWindow() {
  // Before the loop runs the window is open, though not shown yet.
  if (looping_ && !window_->isVisible()) return;
  // A main window closed then ends the program as soon as the start-up is over.
  if (CloseWindow() && !looping_) endBeforeLoop_ = 0;
}

bool SessionEnd::CloseWindow() {
  const EndingScope scope;
  return window_->close();
}

int SessionEnd::CloseAfterDisplayLoss() {
  const EndingScope scope;
  // Sent, not asked of the window: closing it would hide it through the window system.
  QCloseEvent close;
  QCoreApplication::sendEvent(window_, &close);
  return close.isAccepted() ? 0 : 1;
}
