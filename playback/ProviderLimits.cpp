#include "playback/ProviderLimits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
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
  for (const QString& address : allowed.limits.Keepable(allowed.wanted))
    texts.push_back(address.toStdU16String());
  std::vector<LPCWSTR> pointers;
  pointers.reserve(texts.size());
  for (const std::u16string& text : texts) pointers.push_back(text.c_str());
  allowed.sources->KeepReady(pointers.data(), static_cast<LONG>(pointers.size()));
}

}  // namespace

bool ProviderLimits::Heard(const ReadyReport& report) {
  switch (report.what) {
    case ReadyReport::What::Ended:
      if (report.openBeside > 0 && SaysNoSecondConnection(report))
        return Learned(report.provider, report.openBeside);
      // A stream that ended after its bytes may be kept ready again later.
      return report.end != TransferEnd::Finished && Added(unfit_, report.address);
    case ReadyReport::What::NoTransportStream:
      return Added(unfit_, report.address);
    case ReadyReport::What::PlayingBroke: {
      // Any ready connection made within the cut-off time may be the one that cut it off.
      const auto fewest = std::ranges::min_element(report.readyMadeBeside);
      return fewest != report.readyMadeBeside.end() &&
             Learned(report.provider, std::max(*fewest, 1));
    }
  }
  return false;
}

bool ProviderLimits::Learned(const QString& provider, int connections) {
  if (const auto known = allowed_.constFind(provider);
      known != allowed_.cend() && *known <= connections)
    return false;
  allowed_.insert(provider, connections);
  return true;
}

QStringList ProviderLimits::Keepable(const QStringList& wanted) const {
  QStringList keepable;
  QHash<QString, int> kept;
  for (const QString& address : wanted) {
    const QByteArray typed = address.toUtf8();
    if (unfit_.contains(typed)) continue;
    const QString provider = ProviderOf(typed);
    const auto allowed = allowed_.constFind(provider);
    if (allowed != allowed_.cend() && kept.value(provider) >= *allowed - kPlayingNeeds) continue;
    ++kept[provider];
    keepable.append(address);
  }
  return keepable;
}

void KeepAllowedReady(const QStringList& addresses) {
  Allowed& allowed = TheAllowed();
  if (!allowed.sources) {
    CoCreateInstance(CLSID_ReadySources, nullptr, CLSCTX_INPROC_SERVER, IID_IReadySources,
                     allowed.sources.Receive());
    if (!allowed.sources) return;
    // Only a channel newly left out, or a provider found to allow fewer, changes what is kept
    // ready: one that ended by itself is kept ready again by the next request, as before it.
    allowed.sources->SetReportSink([](const ReadyReport& report) {
      if (TheAllowed().limits.Heard(report)) SendAllowed();
    });
  }
  allowed.wanted = addresses;
  SendAllowed();
}
