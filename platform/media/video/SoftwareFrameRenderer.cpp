/*
 * Has mpv draw frames on the processor straight into a QImage's memory. Create makes the mpv
 * render context first, so that no renderer exists without one, and attaches it; RenderTo then
 * describes the image to mpv anew at each drawing.
 */
#include "platform/media/video/SoftwareFrameRenderer.h"

#include <mpv/render.h>

std::unique_ptr<SoftwareFrameRenderer> SoftwareFrameRenderer::Create(mpv_handle* player) {
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* context = nullptr;
  if (mpv_render_context_create(&context, player, params) < 0) return nullptr;
  std::unique_ptr<SoftwareFrameRenderer> renderer(new SoftwareFrameRenderer);
  renderer->Attach(context);
  return renderer;
}

SoftwareFrameRenderer::~SoftwareFrameRenderer() { Detach(); }

void SoftwareFrameRenderer::RenderTo(QImage& picture, mpv_render_context* context) {
  static_assert(kPictureFormat == QImage::Format_RGBX8888);
  int size[2] = {picture.width(), picture.height()};
  // Four bytes a pixel, the last one unused, matching the format asserted above: a picture 640
  // wide has rows of at least 2560 bytes.
  char format[] = "rgb0";
  auto stride = static_cast<size_t>(picture.bytesPerLine());
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, picture.bits()},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(context, params);
}
