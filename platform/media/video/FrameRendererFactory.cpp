/*
 * Falls back to the software renderer whenever OpenGL's Create returns null; a null from the
 * fallback reaches the caller.
 */
#include "platform/media/video/FrameRendererFactory.h"

#include "platform/media/video/GlFrameRenderer.h"
#include "platform/media/video/SoftwareFrameRenderer.h"

std::unique_ptr<FrameRenderer> MakeFrameRenderer(mpv_handle* player, PictureDrawing drawing) {
  if (auto gl = GlFrameRenderer::Create(player, drawing)) return gl;
  return SoftwareFrameRenderer::Create(player);
}
