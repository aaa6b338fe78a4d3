/*
 * Keeps a process-wide list that owns a reference to each registered class object. Registering
 * appends and a lookup searches from the back, so revoking the newest entry of a class uncovers
 * the one before it.
 */
#include "platform/com/ClassObjects.h"

#include <algorithm>
#include <vector>

namespace {

struct Registration {
  CLSID clsid;
  ComPtr<IClassFactory> factory;
  DWORD cookie;
};

// Touched only on the GUI thread, as every COM call here.
std::vector<Registration> registrations;
// Incremented before use, so the first cookie handed out is 1.
DWORD lastCookie = 0;

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD /*context*/,
                              DWORD /*flags*/, DWORD* cookie) {
  if (!classObject || !cookie) return E_POINTER;
  ComPtr<IClassFactory> factory;
  // On failure the list, the counter and *cookie stay as they were.
  if (FAILED(classObject->QueryInterface(IID_IClassFactory, factory.Receive())))
    return E_NOINTERFACE;
  *cookie = ++lastCookie;
  registrations.push_back({clsid, std::move(factory), *cookie});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  const auto erased = std::erase_if(
      registrations, [cookie](const Registration& each) { return each.cookie == cookie; });
  // Revoking the same cookie twice gives E_FAIL the second time.
  return erased > 0 ? S_OK : E_FAIL;
}

ComPtr<IClassFactory> RegisteredClassObject(REFCLSID clsid) {
  const auto last =
      std::find_if(registrations.rbegin(), registrations.rend(),
                   [&clsid](const Registration& each) { return each.clsid == clsid; });
  return last == registrations.rend() ? nullptr : last->factory;
}
