#pragma once

// An http(s) address may carry header fields for its server after its last "|", as players of
// network TV write them: "http://host/ch.ts|User-Agent=Foo&Referer=http://site/", each value
// percent-encoded.

#include <QByteArray>
#include <QList>
#include <QString>

struct HeaderField {
  QByteArray name;
  QByteArray value;

  bool operator==(const HeaderField&) const = default;
};

struct StreamAddress {
  QByteArray location;   // the address without its header fields
  QByteArray userAgent;  // empty: the engine's own
  QByteArray referrer;
  QList<HeaderField> otherFields;
};

// The address with its header fields taken apart. A field whose name is no HTTP token, or
// whose value holds a line break or a NUL once decoded, is dropped: it could add fields of
// its own to the request.
StreamAddress SplitStreamAddress(const QByteArray& address);

// The provider of an address: its scheme, host and port ("http://host:8080"), what the limit
// on connections is kept for.
QString ProviderOf(const QByteArray& address);
