#pragma once

// The base of every interface of the media layer: interface discovery and reference counting.
// An object lives while it has references; the last Release frees it.

#include <cstdint>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

using ULONG = std::uint32_t;
using DWORD = std::uint32_t;

inline constexpr IID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  // Stores a new reference to the interface `riid` of the same object in *object, or null
  // and E_NOINTERFACE when the object does not have it.
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  IUnknown() = default;
  ~IUnknown() = default;
  IUnknown(const IUnknown&) = default;
  IUnknown& operator=(const IUnknown&) = default;
};
