#include "platform/media/video/FrameRenderer.h"

#include <mpv/render.h>

#include <utility>

#include "platform/media/video/GuiThreadCallback.h"

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::Attach(mpv_render_context* context) {
  context_ = context;
  mpv_render_context_set_update_callback(
      context_, CallOnGuiThread<FrameRenderer, &FrameRenderer::Update>, this);
}

void FrameRenderer::Detach() {
  if (!context_) return;
  // The engine's threads may call back until the callback is cleared, never after.
  mpv_render_context_set_update_callback(context_, nullptr, nullptr);
  mpv_render_context_free(std::exchange(context_, nullptr));
}

const QImage& FrameRenderer::Picture() {
  if (!pictureCurrent_ && hasPicture_ && context_) Render();
  return picture_;
}

void FrameRenderer::SetTargetSize(QSize size) {
  if (size.isEmpty() || size == targetSize_) return;
  targetSize_ = size;
  pictureCurrent_ = false;
  if (hasPicture_) emit pictureChanged();
}

void FrameRenderer::Update() {
  if (!context_ || !(mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME)) return;
  mpv_render_frame_info next{};
  mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
  mpv_render_context_get_info(context_, query);
  // Without a frame the engine would only clear the target: the view keeps what it has.
  if (!(next.flags & MPV_RENDER_FRAME_INFO_PRESENT)) return;
  // Until the stream's first decoded frame, the engine only redraws what the stream before
  // left, or a blank while it resets the output.
  const bool counts = hasPicture_ || !(next.flags & MPV_RENDER_FRAME_INFO_REDRAW);
  hasPicture_ = counts;
  // Drawn even when it does not count, since the engine waits for its frames to be taken.
  Draw();
  if (counts) emit pictureChanged();
}

void FrameRenderer::Draw() { Render(); }

void FrameRenderer::Render() {
  if (picture_.size() != targetSize_) picture_ = QImage(targetSize_, kPictureFormat);
  RenderTo(picture_, context_);
  pictureCurrent_ = true;
}
