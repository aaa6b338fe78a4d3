/*
 * Plays an address in a filter graph created through COM, with its video placed in a 320 by 240
 * widget. A test calls Render first, which fills graph_, and then Show, which takes the control
 * and window interfaces from that graph. Release drops all three, so that one test can render
 * again.
 */
#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/ComLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"

// A filter graph drawn in an owner window of its own, for the graph's display tests.

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 8000) {
  QDeadlineTimer deadline(milliseconds);
  // The condition is tried before the deadline is read, so even a wait of 0 milliseconds tests it
  // once.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

class FilterGraphTest : public testing::Test {
 protected:
  // The pictures go straight to the screen, even with a software rasteriser's OpenGL.
  const GraphClassRegistration onScreen_{{.player = {.drawing = PictureDrawing::OpenGLOnScreen}}};
  void SetUp() override {
    CoInitialize(nullptr);
    owner_ = std::make_unique<QWidget>();
    owner_->resize(320, 240);
    owner_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner_.get()));
  }
  void TearDown() override {
    // The interfaces go first: the video window sits in owner_, and COM pointers must be released
    // before CoUninitialize.
    Release();
    owner_.reset();
    CoUninitialize();
  }

  HRESULT Render(const QString& address) {
    HRESULT created = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IGraphBuilder, graph_.Receive());
    if (FAILED(created)) return created;
    const std::u16string text = address.toStdU16String();
    return graph_->RenderFile(text.c_str(), nullptr);
  }
  // Uses graph_ unchecked, so a successful Render must come before it.
  void Show() {
    graph_->QueryInterface(IID_IMediaControl, control_.Receive());
    graph_->QueryInterface(IID_IVideoWindow, window_.Receive());
    window_->put_Owner(owner_.get());
    window_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    window_->put_MessageDrain(owner_.get());
    window_->SetWindowPosition(0, 0, owner_->width(), owner_->height());
  }
  // Gives 0 also when the engine has no position to report, so 0 alone does not prove that
  // playback started.
  double Seconds() { return EngineNumber(graph_.Get(), "time-pos").value_or(0); }
  // The video window is shown only while it has a picture.
  bool Visible() {
    for (const QWidget* child : owner_->findChildren<QWidget*>()) {
      if (child->isVisible()) return true;
    }
    return false;
  }
  void Release() {
    control_ = nullptr;
    window_ = nullptr;
    graph_ = nullptr;
  }
  std::unique_ptr<QWidget> owner_;
  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IVideoWindow> window_;
};
