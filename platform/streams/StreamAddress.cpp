/*
 * Separates the header fields from an http(s) address and reduces an address to its provider.
 * SplitStreamAddress cuts the address, then decodes and checks each field before AddField stores
 * it. ProviderOf runs the same split first, so header fields never alter the provider.
 */
#include "platform/streams/StreamAddress.h"

#include <QString>
#include <QUrl>
#include <algorithm>

#include "platform/streams/AddressParts.h"

namespace {

bool IsToken(const QByteArray& name) {
  static constexpr QByteArrayView extra = "!#$%&'*+-.^_`|~";
  // The empty name is refused apart, since all_of holds for an empty range.
  return !name.isEmpty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.contains(c);
  });
}

bool IsSafeValue(const QByteArray& value) {
  return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

void AddField(StreamAddress& address, const QByteArray& name, QByteArray value) {
  if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
    // A repeated user agent or referrer replaces the one before, while other fields are all kept
    // in order.
    address.userAgent = std::move(value);
  } else if (name.compare("Referer", Qt::CaseInsensitive) == 0 ||
             name.compare("Referrer", Qt::CaseInsensitive) == 0) {
    address.referrer = std::move(value);
  } else {
    address.otherFields.append({name, std::move(value)});
  }
}

}  // namespace

StreamAddress SplitStreamAddress(const QByteArray& address) {
  const AddressSplit<QByteArrayView> parts = SplitAtFields(QByteArrayView(address));
  if (!parts.fields || !IsHttpAddress(QString::fromUtf8(address.left(8))))
    return {address, {}, {}, {}};
  StreamAddress split{parts.location.toByteArray(), {}, {}, {}};
  for (const QByteArray& field : parts.fields->toByteArray().split('&')) {
    const qsizetype equals = field.indexOf('=');
    if (equals < 0) continue;
    const QByteArray name = field.first(equals).trimmed();
    // Decoded after the split at "&", so that "%26" stays inside its value, and before the check,
    // so that "%0D%0A" is seen as a line break.
    QByteArray value = QByteArray::fromPercentEncoding(field.sliced(equals + 1));
    if (IsToken(name) && IsSafeValue(value)) AddField(split, name, std::move(value));
  }
  return split;
}

QString ProviderOf(const QByteArray& address) {
  const QUrl url(QString::fromUtf8(SplitStreamAddress(address).location));
  const int defaultPort = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
  return QStringLiteral("%1://%2:%3")
      .arg(url.scheme().toLower(), url.host().toLower())
      .arg(url.port(defaultPort));
}
