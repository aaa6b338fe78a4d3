#pragma once

#include "platform/ini/IniFile.h"
