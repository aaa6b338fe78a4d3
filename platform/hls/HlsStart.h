#pragma once

#include <QByteArray>
#include <QUrl>

// Where efir's reading of a live HLS channel starts from.
struct HlsStart {
  QByteArray playlist;  // the first playlist as fetched; empty: it is fetched first
  QUrl location;        // where it came from, after redirections
};
