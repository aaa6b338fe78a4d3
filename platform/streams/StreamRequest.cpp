/*
 * Builds the transfer request for a typed address: SplitStreamAddress takes the header fields off
 * first, so the URL is made from the bare location.
 */
#include "platform/streams/StreamRequest.h"

#include <QString>
#include <QUrl>

#include "platform/streams/StreamAddress.h"

TransferRequest StreamRequest(const QByteArray& address, const QByteArray& userAgent,
                              std::chrono::milliseconds silence) {
  const StreamAddress stream = SplitStreamAddress(address);
  TransferRequest request;
  request.url = QUrl(QString::fromUtf8(stream.location));
  // An empty "User-Agent=" in the address also falls back to the caller's.
  request.userAgent = stream.userAgent.isEmpty() ? userAgent : stream.userAgent;
  request.referrer = stream.referrer;
  for (const HeaderField& field : stream.otherFields)
    request.fields.append({field.name, field.value});
  request.silence = silence;
  return request;
}
