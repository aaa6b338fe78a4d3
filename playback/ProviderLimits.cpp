#include "playback/ProviderLimits.h"

#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/streams/FeedTimings.h"
#include "platform/streams/StreamFeed.h"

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

void ProviderLimits::Heard(const ReadyReport& report) {
  switch (report.what) {
    case ReadyReport::What::Ended:
      if (report.concurrent && SaysNoSecondConnection(report)) {
        limited_.insert(report.provider);
      } else if (report.end != TransferEnd::Finished) {
        unfit_.insert(report.address);
      }
      break;
    case ReadyReport::What::NoTransportStream:
      unfit_.insert(report.address);
      break;
    case ReadyReport::What::PlayingBroke:
      if (report.sinceReadyMade && *report.sinceReadyMade < CurrentFeedTimings().cutOff)
        limited_.insert(report.provider);
      break;
  }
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
    allowed.sources->SetReportSink([](const ReadyReport& report) {
      TheAllowed().limits.Heard(report);
      SendAllowed();
    });
  }
  allowed.wanted = addresses;
  SendAllowed();
}
