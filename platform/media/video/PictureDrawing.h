#pragma once

// How a player's pictures are drawn; chosen when the player starts.
enum class PictureDrawing {
  // The default: with OpenGL straight on the screen where the display has it in hardware,
  // with the engine's software renderer into memory otherwise.
  Chosen,
  // With OpenGL on the screen even when it is only a software rasteriser (for comparisons).
  OpenGLOnScreen,
  // With OpenGL into memory, painted by the video window (as before drawing on the screen).
  OpenGLThroughMemory,
};
