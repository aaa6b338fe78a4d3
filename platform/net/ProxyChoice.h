#pragma once

// The proxy a transfer goes through, chosen as the engine chooses it: libcurl honours
// http_proxy, https_proxy, all_proxy and no_proxy itself; the engine sends https through
// http_proxy too, so an https address without a proxy of its own scheme does the same.

#include <QByteArray>
#include <QUrl>

// The proxy to name for `url`; empty: libcurl's own choice from the environment.
QByteArray ProxyFor(const QUrl& url);
