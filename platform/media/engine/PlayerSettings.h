#pragma once

#include "platform/media/engine/PlayerOptions.h"
#include "platform/media/video/PictureDrawing.h"

// What a player is started with. The program's players use the defaults; benchmarks and tests
// choose others for comparison.
struct PlayerSettings {
  PlayerProfile profile = PlayerProfile::Efir;
  PictureDrawing drawing = PictureDrawing::Chosen;

  bool operator==(const PlayerSettings&) const = default;
};
