#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/com/ComLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

// Far below the difference between the pattern and its mirror image, far above what coding
// changes between two key frames of one still picture.
constexpr double kSamePicture = 12;

// Switching between live channels joined mid-stream: the new stream's first picture comes up to
// a second after it opens, and the player redraws the old output (blank) meanwhile. What the
// video window paints first must be the new stream's own picture.
class FirstPictureTest : public testing::Test {
 protected:
  // The pictures go straight to the screen, even with a software rasteriser's OpenGL.
  const GraphClassRegistration observed_{
      {.player = {.drawing = PictureDrawing::OpenGLOnScreen},
       .firstPicture = [this](const QImage& painted) { painted_ = painted; }}};
  void SetUp() override {
    CoInitialize(nullptr);
    owner_.resize(320, 240);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }
  void TearDown() override {
    graph_ = nullptr;
    CoUninitialize();
  }

  // Releases the graph playing, plays `address` in a new one as the program does, and returns
  // the first picture its video window paints.
  std::optional<QImage> FirstPicture(const QString& address) {
    graph_ = nullptr;
    painted_.reset();
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                graph_.Receive())))
      return std::nullopt;
    const std::u16string text = address.toStdU16String();
    if (graph_->RenderFile(text.c_str(), nullptr) != S_OK) return std::nullopt;
    ComPtr<IVideoWindow> window;
    ComPtr<IMediaControl> control;
    graph_->QueryInterface(IID_IVideoWindow, window.Receive());
    graph_->QueryInterface(IID_IMediaControl, control.Receive());
    window->put_Owner(&owner_);
    window->SetWindowPosition(0, 0, owner_.width(), owner_.height());
    control->Run();
    const QDeadlineTimer deadline(8000);
    while (!painted_ && !deadline.hasExpired()) QTest::qWait(5);
    return painted_;
  }

  QWidget owner_;
  ComPtr<IGraphBuilder> graph_;
  std::optional<QImage> painted_;
};

TEST_F(FirstPictureTest, IsTheNewStreamsOwnPicture) {
  // The second channel shows the first one's still picture mirrored.
  const streaming::TsBroadcaster first(testmedia::StillPictureClip(0));
  const streaming::TsBroadcaster second(testmedia::StillPictureClip(1));

  const std::optional<QImage> firstPicture = FirstPicture(first.Url());
  ASSERT_TRUE(firstPicture);
  EXPECT_TRUE(picturecheck::ShowsTestPattern(*firstPicture));

  const std::optional<QImage> secondPicture = FirstPicture(second.Url());
  ASSERT_TRUE(secondPicture);
  EXPECT_TRUE(picturecheck::ShowsTestPattern(*secondPicture));
  EXPECT_LT(picturecheck::MeanDifference(*secondPicture, firstPicture->mirrored(true, false)),
            kSamePicture);
  EXPECT_GT(picturecheck::MeanDifference(*secondPicture, *firstPicture), 3 * kSamePicture)
      << "the first channel's picture, left over";

  const std::optional<QImage> againPicture = FirstPicture(first.Url());
  ASSERT_TRUE(againPicture);
  EXPECT_LT(picturecheck::MeanDifference(*againPicture, *firstPicture), kSamePicture);
}

}  // namespace
