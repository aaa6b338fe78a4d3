#include "channels/guide/DroppedGuide.h"

#include <QFile>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/guide/GuideContent.h"
#include "platform/guide/GuideDownload.h"

namespace {

constexpr int kWaitStepMilliseconds = 50;

bool IsHttp(const QString& address) {
  return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
         address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

}  // namespace

bool HoldsGuide(const QString& address, QDeadlineTimer deadline,
                const std::function<bool(int maxMilliseconds)>& wait) {
  if (address.startsWith(u'/')) return FileHoldsGuide(QFile::encodeName(address).toStdString());
  if (!IsHttp(address)) return false;
  // The look runs on a thread of its own; the state it leaves is shared with it, so that a wait
  // cut short does not wait for the network.
  struct Look {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool guide = false;
  };
  auto look = std::make_shared<Look>();
  std::thread([look, url = address.toStdString()] {
    look->guide = StartsAsGuide(GuideDownload().Head(url, kGuideHeadBytes, look->cancel));
    look->done = true;
  }).detach();
  while (!look->done && !deadline.hasExpired() && wait(kWaitStepMilliseconds)) {
  }
  look->cancel = true;
  return look->done && look->guide;
}
