/*
 * One plain counter, without a lock, holds the whole state.
 */
#include "platform/com/ComLibrary.h"

namespace {
int initializations = 0;
}

HRESULT CoInitialize(void* /*reserved*/) { return initializations++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // An extra call leaves zero, not a negative count.
  if (initializations > 0) --initializations;
}

int ComInitializationCount() { return initializations; }
