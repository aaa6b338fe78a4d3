/*
 * Lets graphs be made with other settings than the default ones. The registration object puts a
 * factory holding its settings under CLSID_FilterGraph, CoCreateInstance finds it there, and each
 * graph asked of it is made with those settings until the registration is destroyed.
 */
#include "platform/media/FilterGraphClass.h"

#include <utility>

#include "platform/com/ComObject.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphManager.h"

namespace {

class FilterGraphFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  explicit FilterGraphFactory(GraphSettings settings) : settings_(std::move(settings)) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return FilterGraphManager::Create(settings_, riid, object);
  }

 private:
  ~FilterGraphFactory() override = default;

  GraphSettings settings_;
};

}  // namespace

GraphClassRegistration::GraphClassRegistration(GraphSettings settings) {
  auto* factory = new FilterGraphFactory(std::move(settings));
  // A reference of our own keeps the factory alive through the registration call.
  factory->AddRef();
  CoRegisterClassObject(CLSID_FilterGraph, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &cookie_);
  factory->Release();  // the registration holds it now
}

GraphClassRegistration::~GraphClassRegistration() { CoRevokeClassObject(cookie_); }
