#pragma once

// Filter graphs made another way than the program's, for tests and benchmarks: a class object
// registered for CLSID_FilterGraph makes every graph CoCreateInstance makes while it is
// registered.

#include "platform/com/ClassObjects.h"
#include "platform/media/GraphSettings.h"

// Registers a class object for graphs made with `settings` while it lives.
class GraphClassRegistration {
 public:
  explicit GraphClassRegistration(GraphSettings settings);
  ~GraphClassRegistration();
  GraphClassRegistration(const GraphClassRegistration&) = delete;
  GraphClassRegistration& operator=(const GraphClassRegistration&) = delete;

 private:
  DWORD cookie_ = 0;
};
