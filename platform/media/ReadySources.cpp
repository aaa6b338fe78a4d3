#include "platform/media/ReadySources.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/streams/ReadyFeeds.h"

namespace {

class ReadySources final : public IReadySources {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IReadySources) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IReadySources*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT KeepReady(const LPCWSTR* addresses, LONG count) override {
    if (count < 0 || (count > 0 && !addresses)) return E_POINTER;
    QList<QByteArray> typed;
    for (LONG i = 0; i < count; ++i) {
      if (addresses[i]) typed.append(QString::fromUtf16(addresses[i]).toUtf8());
    }
    readyfeeds::KeepReady(typed);
    return S_OK;
  }

 private:
  ~ReadySources() = default;

  ULONG references_ = 0;
};

}  // namespace

HRESULT CreateReadySources(REFIID riid, void** object) {
  auto* sources = new ReadySources;
  sources->AddRef();
  const HRESULT result = sources->QueryInterface(riid, object);
  sources->Release();  // the reference QueryInterface made, if any, keeps it
  return result;
}
