#pragma once

// What the ready feeds tell of what happened to them, and to the playing stream beside them,
// for the program to decide what a provider allows.

#include <QByteArray>
#include <QString>
#include <vector>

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
  // Ended: how, and how many other connections to the provider were open when it was made.
  TransferEnd end = TransferEnd::Finished;
  int status = 0;
  int openBeside = 0;
  // PlayingBroke: for each ready connection made to its provider within the cut-off time
  // (FeedTimings) before, open or ended since, how many other connections to it were open when
  // it was made.
  std::vector<int> readyMadeBeside;
};
