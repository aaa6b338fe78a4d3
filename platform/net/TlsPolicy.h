#pragma once

// The one check of servers' certificates, for efir's own connections and the engine's alike:
// always made, against the system's store unless a file of trusted certificates is named
// (tests name one of their own). Any thread.

#include <QByteArray>

// The file of trusted certificates; empty: the system's store.
QByteArray TrustedCertificatesFile();
void SetTrustedCertificatesFile(const QByteArray& path);
