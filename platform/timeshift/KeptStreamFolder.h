#pragma once

#include <QString>

// Where what is kept of a stream goes past memory: the user's cache folder, $XDG_CACHE_HOME/efir
// when that is an absolute path, else ~/.cache/efir.
QString KeptStreamFolder();
