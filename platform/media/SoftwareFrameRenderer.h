#pragma once

#include <QImage>

#include "platform/media/FrameRenderer.h"

// Draws into an image in memory with the engine's software renderer, for where OpenGL cannot
// be had.
class SoftwareFrameRenderer : public FrameRenderer {
  Q_OBJECT

 public:
  static std::unique_ptr<SoftwareFrameRenderer> Create(mpv_handle* player);
  ~SoftwareFrameRenderer() override;

  QWidget* CreateView(QWidget* parent, std::function<void()> shown) override;
  const QImage& Image() const { return image_; }

 protected:
  void RenderTo(QSize size, mpv_render_context* context) override;

 private:
  SoftwareFrameRenderer() = default;

  QImage image_;
};
