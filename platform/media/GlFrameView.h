/*
 * An OpenGL widget that repaints on the renderer's signal and calls back after a swap that showed
 * a picture.
 */
#pragma once

#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QPointer>
#include <functional>

#include "platform/media/GlFrameRenderer.h"

// Shows the pictures of a GlFrameRenderer, scaled to the view.
class GlFrameView : public QOpenGLWidget {
  Q_OBJECT

 public:
  GlFrameView(GlFrameRenderer* renderer, std::function<void()> shown, QWidget* parent);
  ~GlFrameView() override;

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;

 private:
  // Turns null when the renderer is destroyed first.
  QPointer<GlFrameRenderer> renderer_;
  std::function<void()> shown_;
  QOpenGLTextureBlitter blitter_;
  // Set by paintGL, read when its frame is swapped.
  bool drewPicture_ = false;
};
