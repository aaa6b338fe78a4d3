#pragma once

// The class objects a process registers for itself: while one is registered for a class,
// CoCreateInstance makes that class's objects through it instead of the built-in way. The last
// one registered for a class is used.

#include <cstdint>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD REGCLS_MULTIPLEUSE = 0x1;

// Keeps a reference to `classObject` until revoked; *cookie tells the registration.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
// Ends the registration and releases its class object.
HRESULT CoRevokeClassObject(DWORD cookie);

// The class object registered last for `clsid`; null when there is none.
ComPtr<IClassFactory> RegisteredClassObject(REFCLSID clsid);
