#pragma once

// What a provider allows, learned from what the ready sources report, and so which channels may
// be kept ready. A provider allows no second connection when it says so: it refuses a ready
// connection made while another to it was open (an HTTP status of 400 or more other than 401
// and 404, a close before any byte, silence), or the playing stream breaks off within the
// cut-off time after a ready connection to its provider was made (it cut the older one off).
// Such a provider gets no ready channels for the rest of the run. Any other failure of a ready
// channel (no such channel, a login asked for, a certificate that fails, a stream that is no
// transport stream, a refusal with no other connection open) leaves that one channel out, never
// its provider. GUI thread only.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/media/ReadySources.h"

class ProviderLimits {
 public:
  // Whether the report changed what may be kept ready.
  bool Heard(const ReadyReport& report);
  bool Keepable(const QString& address) const;

 private:
  QSet<QString> limited_;
  QSet<QByteArray> unfit_;
};

// Keeps those of `addresses` ready that the process's one set of limits allows, and goes on
// learning from what the ready sources report: a provider found limited loses its ready
// channels at once.
void KeepAllowedReady(const QStringList& addresses);
