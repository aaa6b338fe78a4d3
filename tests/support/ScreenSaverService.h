#pragma once

// A stand-in for the desktop's screen-saver service on a session bus of the test's own, which
// records the calls the program makes to it.

#include <QStringList>
#include <QThread>
#include <memory>

class ScreenSaverRecorder;

// Starts the test process's own session bus (a dbus-daemon of its own, once per process, stopped
// when the application object goes) and makes it the process's session bus. Must come before the
// code under test first reaches for the session bus. Throws std::runtime_error when the bus
// cannot be started.
void UsePrivateSessionBus();

// Leaves the process without a session bus, if the code under test has not reached one yet.
void UseNoSessionBus();

// Serves org.freedesktop.ScreenSaver on the private session bus while it lives, on a thread of
// its own, answering every call as the desktop's service does or, as a hung one, none.
class ScreenSaverService {
 public:
  enum class Answers { Always, Never };
  explicit ScreenSaverService(Answers answers = Answers::Always);
  ~ScreenSaverService();
  ScreenSaverService(const ScreenSaverService&) = delete;
  ScreenSaverService& operator=(const ScreenSaverService&) = delete;

  // "Inhibit" and "UnInhibit", in the order they came.
  QStringList Calls() const;
  // How many inhibitions are held: those not let go by an UnInhibit with their cookie.
  int Held() const;

 private:
  QThread thread_;
  std::unique_ptr<ScreenSaverRecorder> recorder_;
};
