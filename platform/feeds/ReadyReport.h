#pragma once

// What the ready feeds tell of what happened to them, and to the playing stream beside them,
// for the program to decide what a provider allows.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <vector>

#include "platform/net/Transfer.h"

// One ready connection to a provider: how long ago it was made, and how many other connections
// to the provider were open then.
struct ReadyConnection {
  std::chrono::milliseconds sinceMade{0};
  int openBeside = 0;
};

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
  // PlayingBroke: the ready connections to its provider open then.
  std::vector<ReadyConnection> readyOpen;
};
