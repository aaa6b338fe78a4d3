#pragma once

// The IUnknown part of an object of ours that has one interface besides IUnknown: its count of
// references, the last Release deleting it.

#include "platform/com/Unknown.h"

template <class Interface, const IID& kInterfaceId>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != kInterfaceId) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  ULONG references_ = 0;
};

// Stores the interface `riid` of `fresh`, an object just made, in *object; when it has no such
// interface, the object goes and the error is QueryInterface's.
inline HRESULT HandOut(IUnknown* fresh, REFIID riid, void** object) {
  fresh->AddRef();
  const HRESULT result = fresh->QueryInterface(riid, object);
  fresh->Release();  // the reference QueryInterface made, if any, keeps it
  return result;
}
