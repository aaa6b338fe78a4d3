#pragma once

// Draws a player's pictures through the player engine's render API: straight on the screen
// into a video surface where OpenGL allows, otherwise into an image in memory that the video
// window paints.

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>

#include "platform/media/video/VideoSurface.h"

struct mpv_handle;
struct mpv_render_context;

class FrameRenderer : public QObject {
  Q_OBJECT

 public:
  ~FrameRenderer() override;

  // A new stream starts: there is no picture until its first decoded frame arrives.
  void ForgetPicture() { hasPicture_ = false; }
  bool HasPicture() const { return hasPicture_; }

  // A surface the pictures are drawn on from now on, owned by the caller; null when this
  // renderer draws only into Picture().
  virtual std::unique_ptr<VideoSurface> MakeSurface() { return nullptr; }

  // The current picture at the target size, drawn now if what was drawn last went elsewhere.
  const QImage& Picture();
  // The size of Picture() in device pixels.
  void SetTargetSize(QSize size);

 signals:
  // A new picture, or the current one at another size.
  void pictureChanged();

 protected:
  // Each pixel holds the bytes red, green, blue, unused: both renderers can give that.
  static constexpr QImage::Format kPictureFormat = QImage::Format_RGBX8888;

  FrameRenderer() = default;
  // Takes the render context and hears from it when there is something to draw.
  void Attach(mpv_render_context* context);
  // Stops the engine's calls back, then frees the render context; subclasses call it while
  // their drawing resources are usable.
  void Detach();
  mpv_render_context* Context() const { return context_; }

  // Draws the engine's frame where it is seen; into Picture() unless overridden.
  virtual void Draw();
  // The frame went elsewhere: Picture() is drawn again when asked for.
  void PictureOutdated() { pictureCurrent_ = false; }
  // Draws the engine's current frame into `picture`, upright, at the picture's size.
  virtual void RenderTo(QImage& picture, mpv_render_context* context) = 0;

 private:
  void Update();
  void Render();

  mpv_render_context* context_ = nullptr;
  QSize targetSize_{320, 240};
  QImage picture_;
  bool pictureCurrent_ = false;
  bool hasPicture_ = false;
};
