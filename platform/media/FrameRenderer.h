#pragma once

// Draws a player's pictures through the player engine's render API into an image in memory,
// which the video window paints.

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

class FrameRenderer : public QObject {
  Q_OBJECT

 public:
  // OpenGL where it can be had, the engine's software renderer otherwise; null when neither.
  static std::unique_ptr<FrameRenderer> Create(mpv_handle* player);
  ~FrameRenderer() override;

  // A new stream starts: there is no picture until its first decoded frame arrives.
  void ForgetPicture() { hasPicture_ = false; }
  bool HasPicture() const { return hasPicture_; }
  const QImage& Picture() const { return picture_; }

  // The size of the pictures in device pixels; the current one is drawn again at that size.
  void SetTargetSize(QSize size);

 signals:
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
  // Draws the engine's current frame into `picture`, upright, at the picture's size.
  virtual void RenderTo(QImage& picture, mpv_render_context* context) = 0;

 private:
  void Update();
  void Render();

  mpv_render_context* context_ = nullptr;
  QSize targetSize_{320, 240};
  QImage picture_;
  bool hasPicture_ = false;
};
