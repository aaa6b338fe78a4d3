#pragma once

#include <memory>

#include "platform/ini/IniFile.h"

// The INI store bound to config.ini, open from the load at start-up to the close.
extern std::unique_ptr<TIniFile> ChannelFile;
