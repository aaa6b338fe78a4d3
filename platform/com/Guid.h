#pragma once

#include <cstdint>

// A 128-bit identifier of a class or an interface, laid out as the published values are
// written: {Data1-Data2-Data3-Data4[0..1]-Data4[2..7]}.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
