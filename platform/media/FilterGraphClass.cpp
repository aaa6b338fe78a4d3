#include "platform/media/FilterGraphClass.h"

#include <utility>

#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphManager.h"

namespace {

class FilterGraphFactory final : public IClassFactory {
 public:
  explicit FilterGraphFactory(GraphSettings settings) : settings_(std::move(settings)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return FilterGraphManager::Create(settings_, riid, object);
  }

 private:
  ~FilterGraphFactory() = default;

  GraphSettings settings_;
  ULONG references_ = 0;
};

}  // namespace

GraphClassRegistration::GraphClassRegistration(GraphSettings settings) {
  auto* factory = new FilterGraphFactory(std::move(settings));
  factory->AddRef();
  CoRegisterClassObject(CLSID_FilterGraph, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &cookie_);
  factory->Release();  // the registration holds it now
}

GraphClassRegistration::~GraphClassRegistration() { CoRevokeClassObject(cookie_); }
