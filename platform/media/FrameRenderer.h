#pragma once

// Draws a player's pictures for its video window through the player engine's render API. Each
// renderer brings the view that shows what it drew.

#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class QWidget;

class FrameRenderer : public QObject {
  Q_OBJECT

 public:
  // OpenGL where it can be had, the engine's software renderer otherwise; null when neither.
  static std::unique_ptr<FrameRenderer> Create(mpv_handle* player);
  ~FrameRenderer() override;

  // A view of the pictures as a child of `parent`; `shown` runs each time it has put one on
  // the screen.
  virtual QWidget* CreateView(QWidget* parent, std::function<void()> shown) = 0;

  // A new stream starts: there is no picture until its first decoded frame arrives.
  void ForgetPicture() { hasPicture_ = false; }
  bool HasPicture() const { return hasPicture_; }

  // The size of the pictures in device pixels; the current one is drawn again at that size.
  void SetTargetSize(QSize size);

 signals:
  void pictureChanged();

 protected:
  FrameRenderer() = default;
  // Takes the render context and hears from it when there is something to draw.
  void Attach(mpv_render_context* context);
  // Frees the render context; subclasses call it while their drawing resources are usable.
  void Detach();
  virtual void RenderTo(QSize size, mpv_render_context* context) = 0;

 private:
  void Update();

  mpv_render_context* context_ = nullptr;
  QSize targetSize_{320, 240};
  bool hasPicture_ = false;
};
