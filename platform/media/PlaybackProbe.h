#pragma once

#include <functional>

// Knobs for benchmarks and tests; the program itself never touches them.

// Called on the GUI thread each time a graph's first picture has been drawn in its video window.
void SetFirstPictureObserver(std::function<void()> observer);

// Whether players open streams with efir's fast-start options (the default) or with the
// player engine's stock defaults, for comparison.
void SetFastStart(bool enabled);
