#pragma once

// In sanitizer builds: keeps the graphics drivers the process has loaded mapped until its end,
// so that the leak check at the end can name them in what they keep (tests/lsan.supp) instead
// of an unloaded, unknown module. Does nothing in other builds.
void KeepGraphicsDriversForTheLeakCheck();
