/*
 * Logs inhibit and release calls and tracks the cookies still held, with a mutex guarding the
 * state shared between threads.
 */
#include "support/ScreenSaverRecorder.h"

QStringList ScreenSaverRecorder::Calls() const {
  const QMutexLocker lock(&mutex_);
  return calls_;
}

int ScreenSaverRecorder::Held() const {
  const QMutexLocker lock(&mutex_);
  return static_cast<int>(held_.size());
}

void ScreenSaverRecorder::Unanswered(const QDBusMessage& call) const {
  // A delayed reply stops Qt from answering by itself, so the caller waits although the call is
  // still recorded.
  if (!answers_) call.setDelayedReply(true);
}

uint ScreenSaverRecorder::Inhibit(const QString& /*application*/, const QString& /*reason*/,
                                  const QDBusMessage& call) {
  Unanswered(call);
  const QMutexLocker lock(&mutex_);
  calls_ << QStringLiteral("Inhibit");
  // Incrementing first makes the first cookie 1.
  held_.insert(++lastCookie_);
  return lastCookie_;
}

void ScreenSaverRecorder::UnInhibit(uint cookie, const QDBusMessage& call) {
  Unanswered(call);
  const QMutexLocker lock(&mutex_);
  calls_ << QStringLiteral("UnInhibit");
  held_.remove(cookie);
}
