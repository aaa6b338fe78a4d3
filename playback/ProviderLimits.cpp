#include "playback/ProviderLimits.h"

#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/feeds/FeedTimings.h"
#include "platform/media/ComInstance.h"
#include "platform/streams/StreamAddress.h"

namespace {

bool SaysNoSecondConnection(const ReadyReport& report) {
  switch (report.end) {
    case TransferEnd::Refused:
      return report.status >= 400 && report.status != 401 && report.status != 404;
    case TransferEnd::Closed:
    case TransferEnd::Silent:
      return true;
    default:
      return false;
  }
}

// Whether `value` was not in `set` before.
template <class T>
bool Added(QSet<T>& set, const T& value) {
  if (set.contains(value)) return false;
  set.insert(value);
  return true;
}

struct Allowed {
  ProviderLimits limits;
  ComPtr<IReadySources> sources;
  QStringList wanted;
};

Allowed& TheAllowed() {
  static Allowed allowed;
  return allowed;
}

void SendAllowed() {
  Allowed& allowed = TheAllowed();
  if (!allowed.sources) return;
  std::vector<std::u16string> texts;
  for (const QString& address : allowed.wanted) {
    if (allowed.limits.Keepable(address)) texts.push_back(address.toStdU16String());
  }
  std::vector<LPCWSTR> pointers;
  pointers.reserve(texts.size());
  for (const std::u16string& text : texts) pointers.push_back(text.c_str());
  allowed.sources->KeepReady(pointers.data(), static_cast<LONG>(pointers.size()));
}

}  // namespace

bool ProviderLimits::Heard(const ReadyReport& report) {
  switch (report.what) {
    case ReadyReport::What::Ended:
      if (report.concurrent && SaysNoSecondConnection(report))
        return Added(limited_, report.provider);
      // A stream that ended after its bytes may be kept ready again later.
      return report.end != TransferEnd::Finished && Added(unfit_, report.address);
    case ReadyReport::What::NoTransportStream:
      return Added(unfit_, report.address);
    case ReadyReport::What::PlayingBroke:
      return report.sinceReadyMade && *report.sinceReadyMade < CurrentFeedTimings().cutOff &&
             Added(limited_, report.provider);
  }
  return false;
}

bool ProviderLimits::Keepable(const QString& address) const {
  const QByteArray typed = address.toUtf8();
  return !unfit_.contains(typed) && !limited_.contains(ProviderOf(typed));
}

void KeepAllowedReady(const QStringList& addresses) {
  Allowed& allowed = TheAllowed();
  if (!allowed.sources) {
    CoCreateInstance(CLSID_ReadySources, nullptr, CLSCTX_INPROC_SERVER, IID_IReadySources,
                     allowed.sources.Receive());
    if (!allowed.sources) return;
    // Only a channel or provider newly left out changes what is kept ready: one that ended
    // by itself is kept ready again by the next request, as before it.
    allowed.sources->SetReportSink([](const ReadyReport& report) {
      if (TheAllowed().limits.Heard(report)) SendAllowed();
    });
  }
  allowed.wanted = addresses;
  SendAllowed();
}
