#pragma once

#include <cstdio>
#include <cstdlib>

// A promise of the reader under test: a broken one ends the run as a finding, and libFuzzer
// keeps the input that broke it.
inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}
