#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

// When a live channel that broke off is tried again.
struct ReturnSchedule {
  // The pauses before the attempts after a break; the last one is repeated for ever.
  std::vector<std::chrono::milliseconds> pauses;
  // A channel back for this long plays again: its next break starts the pauses over.
  std::chrono::milliseconds steady;
};

// At once, after 1, 2, 4 and 8 s, then every 10 s. Tests shorten it.
extern ReturnSchedule LiveChannelSchedule;

// Brings a live channel back by itself when its stream breaks off: it is run again, at once and
// then after longer and longer pauses, for as long as this lives. A stream that ends on its own,
// a file or a recorded programme, is never reported broken, so it stays at its end.
class LiveChannelReturn : public QObject {
  Q_OBJECT

 public:
  LiveChannelReturn(ReturnSchedule schedule, std::function<void()> runAgain);

  // The stream has broken off, or an attempt to bring it back failed.
  void Broken();
  // The stream plays, for the first time or again.
  void Playing();

 private:
  ReturnSchedule schedule_;
  std::function<void()> runAgain_;
  QTimer nextAttempt_;
  // How many attempts have failed since the stream last played steadily.
  std::size_t failures_ = 0;
  QElapsedTimer playingSince_;
};
