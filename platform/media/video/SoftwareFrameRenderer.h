#pragma once

#include "platform/media/video/FrameRenderer.h"

// Draws with the engine's software renderer, for where OpenGL cannot be had.
class SoftwareFrameRenderer : public FrameRenderer {
  Q_OBJECT

 public:
  static std::unique_ptr<SoftwareFrameRenderer> Create(mpv_handle* player);
  ~SoftwareFrameRenderer() override;

 protected:
  void RenderTo(QImage& picture, mpv_render_context* context) override;

 private:
  SoftwareFrameRenderer() = default;
};
