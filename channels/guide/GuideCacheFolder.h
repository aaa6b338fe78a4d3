#pragma once

#include <QString>

// Where the guides' copies and their index are kept: beside config.ini for a copy that keeps
// its list beside itself, otherwise in the user's cache folder ($XDG_CACHE_HOME/efir, or
// ~/.cache/efir).
QString GuideCacheFolder();
