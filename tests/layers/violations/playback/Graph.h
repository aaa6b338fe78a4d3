#pragma once

#include <channels/playlist/Drop.h>

#include "../channels/Commands.h"
#include "app/TForm1.h"
#include "platform/media/engine/Player.h"
