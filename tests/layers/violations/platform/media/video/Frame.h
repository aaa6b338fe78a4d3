#pragma once

#include "platform/media/Graph.h"
