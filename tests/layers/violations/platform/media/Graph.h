#pragma once

#include "platform/media/video/Frame.h"
