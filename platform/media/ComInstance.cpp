/*
 * Turns a class identifier into a new object. A class object registered for the identifier is
 * asked first, so it can take the place of a built-in class; otherwise the filter graph and the
 * ready sources are made here directly.
 */
#include "platform/media/ComInstance.h"

#include "platform/com/ComLibrary.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphManager.h"
#include "platform/media/ReadySources.h"

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*context*/, REFIID riid,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (ComInitializationCount() == 0) return CO_E_NOTINITIALIZED;
  if (const ComPtr<IClassFactory> registered = RegisteredClassObject(clsid))
    return registered->CreateInstance(outer, riid, object);
  if (clsid != CLSID_FilterGraph && clsid != CLSID_ReadySources) return REGDB_E_CLASSNOTREG;
  // Holds for the two built-in classes only: a registered class object was given `outer` and
  // decides for itself.
  if (outer) return CLASS_E_NOAGGREGATION;
  if (clsid == CLSID_ReadySources) return CreateReadySources(riid, object);
  return FilterGraphManager::Create({}, riid, object);
}
