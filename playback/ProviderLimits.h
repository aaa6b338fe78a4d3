#pragma once

// What a provider allows, learned from what the ready sources report, and so which channels may be
// kept ready. A provider tells how many connections at once it allows when it refuses a ready
// connection made while others to it were open (an HTTP status of 400 or more other than 401 and
// 404, a close before any byte, silence): no more than were open then; or when the playing stream
// breaks off within the cut-off time after ready connections to its provider were made (one cut the
// older one off): no more than were open before the first of them, which had the fewest beside it.
// From then on, no more of its channels are kept ready than leave room for the playing channel's
// connection, the most wanted first; one that allows a single connection gets none. A limit learned
// is never raised for the rest of the run. Any other failure of a ready channel (no such channel, a
// login asked for, a certificate that fails, a stream that is no transport stream, a refusal with
// no other connection open) leaves that one channel out, never its provider. GUI thread only.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/media/ReadySources.h"

class ProviderLimits {
 public:
  // The connections to its provider the playing channel needs, whichever of its channels plays.
  static constexpr int kPlayingNeeds = 1;

  // Whether the report changed what may be kept ready.
  bool Heard(const ReadyReport& report);
  // Those of `wanted` (the most wanted first) that may be kept ready, in its order.
  QStringList Keepable(const QStringList& wanted) const;

 private:
  // Whether `connections` at once is fewer than the provider was known to allow.
  bool Learned(const QString& provider, int connections);

  // The most connections at once each provider that said so allows.
  QHash<QString, int> allowed_;
  QSet<QByteArray> unfit_;
};

// Keeps those of `addresses` (the most wanted first) ready that the process's one set of limits
// allows, and goes on learning from what the ready sources report: a provider found to allow
// fewer loses its least wanted ready channels at once.
void KeepAllowedReady(const QStringList& addresses);
