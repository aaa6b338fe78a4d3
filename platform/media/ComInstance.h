#pragma once

// Creating objects by class identifier, as the COM library does. Only in-process classes
// exist here, and creating one needs the library initialised (CoInitialize).

#include "platform/com/ClassObjects.h"
#include "platform/com/Unknown.h"

// Creates a new object of class `clsid` and stores its interface `riid` in *object (null on
// failure), through the class object registered for `clsid` if there is one. Fails with
// CO_E_NOTINITIALIZED while the library is not initialised, REGDB_E_CLASSNOTREG for an unknown
// class, CLASS_E_NOAGGREGATION when `outer` is given.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);
