/*
 * Has the engine's software renderer write each frame into a QImage and supplies the widget that
 * paints it. The view reports its size in device pixels, frames are drawn at that size, and
 * pictureChanged brings the view to repaint.
 */
#include "platform/media/SoftwareFrameRenderer.h"

#include <mpv/render.h>

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

class SoftwareFrameView : public QWidget {
 public:
  SoftwareFrameView(SoftwareFrameRenderer* renderer, std::function<void()> shown, QWidget* parent)
      : QWidget(parent), renderer_(renderer), shown_(std::move(shown)) {
    // With the background left uncleared, both branches of paintEvent have to cover the whole
    // rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(renderer, &FrameRenderer::pictureChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void resizeEvent(QResizeEvent* /*event*/) override {
    if (renderer_) renderer_->SetTargetSize(size() * devicePixelRatioF());
  }
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    if (!renderer_ || !renderer_->HasPicture() || renderer_->Image().isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    painter.drawImage(rect(), renderer_->Image());
    // Black paints return earlier, so this runs only for a real picture, still inside the paint
    // event.
    if (shown_) shown_();
  }

 private:
  // The view belongs to its Qt parent and may outlive the renderer; this then reads as null.
  QPointer<SoftwareFrameRenderer> renderer_;
  std::function<void()> shown_;
};

}  // namespace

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

// Detaching waits for this destructor because image_ is gone by the time the base class's runs.
SoftwareFrameRenderer::~SoftwareFrameRenderer() { Detach(); }

QWidget* SoftwareFrameRenderer::CreateView(QWidget* parent, std::function<void()> shown) {
  return new SoftwareFrameView(this, std::move(shown), parent);
}

void SoftwareFrameRenderer::RenderTo(QSize size, mpv_render_context* context) {
  // The same image is drawn over until the size changes.
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  int imageSize[2] = {size.width(), size.height()};
  // Format_RGB32 holds each pixel as the bytes blue, green, red, unused.
  char format[] = "bgr0";
  // Bytes from one row to the next: at 4 bytes a pixel, a 320-pixel row gives 1280.
  auto stride = static_cast<size_t>(image_.bytesPerLine());
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, imageSize},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, image_.bits()},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(context, params);
}
