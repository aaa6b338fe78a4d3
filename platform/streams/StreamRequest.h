#pragma once

#include <QByteArray>
#include <QNetworkRequest>

// The request for an http(s) address as typed, with the header fields after its "|"; the
// user agent is `userAgent` when the address names none (empty: the network access's own).
QNetworkRequest StreamRequest(const QByteArray& address, const QByteArray& userAgent = {});
