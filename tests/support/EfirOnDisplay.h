#pragma once

// A base for fixtures that drive a real copy of efir on an X display of the test's own: the
// display's server, the copy in a folder of its own, and the display as the window manager and
// the user see it. A test first checks that the server started (server_.Name() not empty).

#include "support/EfirCopy.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/XDisplay.h"

class EfirOnDisplay {
 protected:
  PrivateDisplay server_;
  TempFolder folder_;
  EfirCopy efir_{folder_.Path(), server_.Name()};
  XDisplay display_{server_.Name()};
};
