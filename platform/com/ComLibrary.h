#pragma once

// The COM library's initialisation, counted per process as on the design's platform: every
// successful CoInitialize needs its CoUninitialize, and objects can be created only while
// the count is above zero.

#include "platform/com/HResult.h"

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// How many CoInitialize calls are not yet undone.
int ComInitializationCount();
