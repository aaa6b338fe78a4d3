#pragma once

// A class object: it makes the objects of one class, as CoCreateInstance asks it to.

#include "platform/com/Unknown.h"

inline constexpr IID IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IClassFactory : public IUnknown {
 public:
  // A new object, with its first reference stored as the interface `riid` in *object.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;

 protected:
  ~IClassFactory() = default;
};
