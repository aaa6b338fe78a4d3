#pragma once

#include "platform/ts/TsStartPoint.h"
