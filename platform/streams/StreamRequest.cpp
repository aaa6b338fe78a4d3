/*
 * Turns a typed address into a network request, its own user agent going before the caller's.
 */
#include "platform/streams/StreamRequest.h"

#include <QString>
#include <QUrl>

#include "platform/streams/StreamAddress.h"

QNetworkRequest StreamRequest(const QByteArray& address, const QByteArray& userAgent) {
  const StreamAddress stream = SplitStreamAddress(address);
  QNetworkRequest request(QUrl(QString::fromUtf8(stream.location)));
  const QByteArray agent = stream.userAgent.isEmpty() ? userAgent : stream.userAgent;
  if (!agent.isEmpty()) request.setRawHeader("User-Agent", agent);
  if (!stream.referrer.isEmpty()) request.setRawHeader("Referer", stream.referrer);
  // setRawHeader() replaces a header of the same name, so of a field typed twice the last value is
  // sent.
  for (const HeaderField& field : stream.otherFields) request.setRawHeader(field.name, field.value);
  return request;
}
