/*
 * Forwards COM calls to the process-wide readyfeeds functions, holding no state of its own, so
 * releasing an object does not itself undo what was set through it.
 */
#include "platform/media/ReadySources.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/com/ComObject.h"
#include "platform/feeds/ReadyFeeds.h"

namespace {

class ReadySources final : public ComObject<IReadySources, IID_IReadySources> {
 public:
  HRESULT KeepReady(const LPCWSTR* addresses, LONG count) override {
    // Null with a count of 0 passes: the empty list then lets go of every stream kept.
    if (count < 0 || (count > 0 && !addresses)) return E_POINTER;
    QList<QByteArray> typed;
    for (LONG i = 0; i < count; ++i) {
      // Null entries are skipped; the rest keep their order, which ranks them.
      if (addresses[i]) typed.append(QString::fromUtf16(addresses[i]).toUtf8());
    }
    readyfeeds::KeepReady(typed);
    return S_OK;
  }

  HRESULT SetReportSink(std::function<void(const ReadyReport&)> hear) override {
    readyfeeds::OnReport(std::move(hear));
    return S_OK;
  }

 private:
  ~ReadySources() override = default;
};

}  // namespace

HRESULT CreateReadySources(REFIID riid, void** object) {
  return HandOut(new ReadySources, riid, object);
}
