#pragma once

// What the ready feeds tell of what happened to them, and to the playing stream beside them,
// for the program to decide what a provider allows.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

#include "platform/net/Transfer.h"

struct ReadyReport {
  enum class What {
    Ended,              // a ready feed's connection ended
    NoTransportStream,  // a ready feed's stream proved to be no transport stream
    PlayingBroke,       // the playing stream broke off
  };
  What what = What::Ended;
  QByteArray address;  // as typed
  QString provider;    // scheme, host and port (ProviderOf)
  // Ended: how, and whether another connection to the provider was open when it was made.
  TransferEnd end = TransferEnd::Finished;
  int status = 0;
  bool concurrent = false;
  // PlayingBroke: how long ago the youngest ready connection to its provider was made; none
  // when there is none.
  std::optional<std::chrono::milliseconds> sinceReadyMade;
};
