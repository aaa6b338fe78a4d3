#pragma once

#include <QByteArray>
#include <chrono>

#include "platform/net/Transfer.h"

// The request for an http(s) address as typed, with the header fields after its "|"; the
// user agent is `userAgent` when the address names none. A transfer that brings nothing for
// `silence` has failed.
TransferRequest StreamRequest(const QByteArray& address, const QByteArray& userAgent,
                              std::chrono::milliseconds silence);
