#pragma once

#include <memory>

#include "platform/media/video/FrameRenderer.h"
#include "platform/media/video/PictureDrawing.h"

// The renderer for a player's pictures: OpenGL where the drawing chosen allows it (by default
// only where the display has it in hardware), the engine's software renderer otherwise; null
// when neither can be had.
std::unique_ptr<FrameRenderer> MakeFrameRenderer(mpv_handle* player, PictureDrawing drawing);
