#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <string>

#include "platform/com/ComLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "support/streaming/MouseDrain.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/TestMedia.h"

namespace {

// The pattern's clock sits in a dark box at the top left, above its red band.
bool ShowsUprightPattern(const QImage& image) {
  return picturecheck::ShowsTestPattern(image) && image.pixelColor(4, 4).value() < 80 &&
         image.pixelColor(4, image.height() - 4).hsvHue() / 30 == 0;
}

// What the screen shows of a graph's video window, read back from the display, and the real
// pointer on it: whichever window of the screen shows the picture. Alone on the display, so
// that no other test's window covers this one or takes the pointer.
class VideoWindowOnScreenTest : public testing::Test {
 protected:
  // The pictures go straight to the screen, even with a software rasteriser's OpenGL.
  const GraphClassRegistration onScreen_{{.player = {.drawing = PictureDrawing::OpenGLOnScreen}}};
  void SetUp() override {
    CoInitialize(nullptr);
    owner_.resize(500, 400);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               graph_.Receive()),
              S_OK);
    const std::u16string clip = testmedia::TransportStreamClip().toStdU16String();
    ASSERT_EQ(graph_->RenderFile(clip.c_str(), nullptr), S_OK);
    graph_->QueryInterface(IID_IVideoWindow, window_.Receive());
    graph_->QueryInterface(IID_IMediaControl, control_.Receive());
    window_->put_Owner(&owner_);
    window_->put_MessageDrain(&drain_);
    window_->SetWindowPosition(0, 0, 320, 240);
    control_->Run();
  }
  void TearDown() override {
    control_ = nullptr;
    window_ = nullptr;
    graph_ = nullptr;
    CoUninitialize();
  }

  QImage Screen() { return picturecheck::GrabOnScreen(&owner_); }
  // Runs the event loop until the screen shows the picture upright in `area` and nothing of
  // it to the right of the area.
  bool ShowsPictureIn(const QRect& area) {
    return QTest::qWaitFor(
        [&] {
          const QImage screen = Screen();
          return ShowsUprightPattern(screen.copy(area)) &&
                 !picturecheck::ShowsTestPattern(screen.copy(area.right() + 1, 0, 100, 400));
        },
        8000);
  }

  QWidget owner_;
  MouseDrain drain_;
  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IVideoWindow> window_;
};

TEST_F(VideoWindowOnScreenTest, ThePictureShowsUprightWhereTheWindowIsPlaced) {
  for (const QRect position : {QRect(0, 0, 320, 240), QRect(0, 0, 400, 300),
                               QRect(60, 40, 200, 160), QRect(0, 0, 320, 240)}) {
    SCOPED_TRACE(testing::Message() << position.x() << ',' << position.y() << ' '
                                    << position.width() << 'x' << position.height());
    window_->SetWindowPosition(position.x(), position.y(), position.width(), position.height());
    EXPECT_TRUE(ShowsPictureIn(position));
  }
}

TEST_F(VideoWindowOnScreenTest, ReleasingTheGraphUncoversTheOwner) {
  ASSERT_TRUE(ShowsPictureIn(QRect(0, 0, 320, 240)));
  control_ = nullptr;
  window_ = nullptr;
  graph_ = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !picturecheck::ShowsTestPattern(Screen()); }, 5000));
}

TEST_F(VideoWindowOnScreenTest, ADoubleClickOnThePictureReachesTheMessageDrain) {
  ASSERT_TRUE(ShowsPictureIn(QRect(0, 0, 320, 240)));
  const QPoint screen = owner_.mapToGlobal(QPoint(30, 40));
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(screen.x()),
                                          QString::number(screen.y()), "click", "--repeat", "2",
                                          "--delay", "60", "1"}),
            0);
  const QPoint expected = drain_.mapFromGlobal(screen);
  EXPECT_TRUE(QTest::qWaitFor([&] { return drain_.doubleClickedAt == expected; }, 5000));
  EXPECT_EQ(drain_.pressedAt, expected);
}

}  // namespace
