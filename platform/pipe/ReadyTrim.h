#pragma once

#include <QByteArray>

// What a buffer kept ready holds of its stream: only what a reader joining now needs, the
// stream's own kind telling where that starts. Called with the buffer's lock held, on the
// thread the bytes come on.
class ReadyTrim {
 public:
  virtual ~ReadyTrim() = default;
  // Trims the front of `held`, whose end is what came last; false when the bytes are no stream
  // that can be kept so.
  virtual bool Trim(QByteArray& held) = 0;
  // What was held is gone: what comes next is looked at from its start.
  virtual void Restart() = 0;
};
