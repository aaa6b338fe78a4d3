/*
 * Names a proxy only for an https address, and only while all four https and all-scheme variables
 * are unset or empty: then http_proxy's value, itself empty when unset.
 */
#include "platform/net/ProxyChoice.h"

#include <QtGlobal>

QByteArray ProxyFor(const QUrl& url) {
  if (url.scheme().compare(u"https", Qt::CaseInsensitive) != 0) return {};
  for (const char* own : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    if (!qEnvironmentVariableIsEmpty(own)) return {};
  }
  return qgetenv("http_proxy");
}
