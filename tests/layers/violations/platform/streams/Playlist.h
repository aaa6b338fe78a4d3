#pragma once

#include "platform/ini/IniText.h"
#include "platform/text/TextDecoding.h"
