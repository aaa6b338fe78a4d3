#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <ostream>
#include <string>

#include "platform/com/ComLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/video/VideoSurface.h"
#include "platform/media/video/VideoWindowWidget.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

// A cold start of a stream efir fetches itself shows its first key frame, decoded by efir,
// before the engine's first picture, which waits for the decoder's reorder depth; both where
// the video window paints the pictures and where they are drawn straight on the screen.
namespace {

const QColor kClipColour(0x20, 0x50, 0xc0);
// Far below what a picture placed otherwise, or of another colour, differs by.
constexpr double kSamePicture = 6;

// An address not named as media, which efir fetches itself and feeds to the engine, as it
// does one named as MPEG-TS.
QString UnnamedAddress(const streaming::TsBroadcaster& channel) {
  return QString(channel.Url()).replace("channel.ts", "channel");
}

struct Drawing {
  PictureDrawing drawing;
  const char* name;
};

void PrintTo(const Drawing& drawing, std::ostream* out) { *out << drawing.name; }

class KeyFrameStandInTest : public testing::TestWithParam<Drawing> {
 protected:
  const GraphClassRegistration observed_{
      {.player = {.drawing = GetParam().drawing},
       .firstPicture = [this](const QImage& /*painted*/) { engineShown_ = true; }}};

  void SetUp() override {
    CoInitialize(nullptr);
    owner_.resize(320, 256);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    qApp->installEventFilter(&paints_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&paints_);
    graph_ = nullptr;
    CoUninitialize();
  }

  // Plays `address`, and waits for the engine's first picture.
  bool Play(const QString& address) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                graph_.Receive())))
      return false;
    ComPtr<IVideoWindow> window;
    graph_->QueryInterface(IID_IVideoWindow, window.Receive());
    window->put_Owner(&owner_);
    window->SetWindowPosition(0, 0, owner_.width(), owner_.height());
    const std::u16string text = address.toStdU16String();
    if (graph_->RenderFile(text.c_str(), nullptr) != S_OK) return false;
    ComPtr<IMediaControl> control;
    graph_->QueryInterface(IID_IMediaControl, control.Receive());
    control->Run();
    const QDeadlineTimer deadline(10000);
    while (!engineShown_ && !deadline.hasExpired()) QTest::qWait(5);
    return engineShown_;
  }

  // Whether `event` puts the video window's first picture on the screen: its paint where it
  // paints the pictures itself, else the exposure of its surface, which draws at once.
  static bool ShowsFirstPicture(QObject* watched, QEvent* event) {
    if (GetParam().drawing == PictureDrawing::OpenGLOnScreen) {
      auto* surface = qobject_cast<VideoSurface*>(watched);
      return surface && event->type() == QEvent::Expose && surface->isExposed();
    }
    return qobject_cast<VideoWindowWidget*>(watched) && event->type() == QEvent::Paint;
  }

  // What the screen showed of the video window's first picture, when that was not the
  // engine's.
  class FirstPaint : public QObject {
   public:
    explicit FirstPaint(KeyFrameStandInTest& test) : test_(test) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (painted_ || !ShowsFirstPicture(watched, event)) return false;
      painted_ = true;
      // Twice round the loop: the engine's first picture reports itself after one.
      QTimer::singleShot(0, watched, [this, watched] {
        QTimer::singleShot(0, watched, [this] {
          if (!test_.engineShown_) test_.standIn_ = picturecheck::GrabOnScreen(&test_.owner_);
        });
      });
      return false;
    }

   private:
    KeyFrameStandInTest& test_;
    bool painted_ = false;
  };

  QWidget owner_;
  ComPtr<IGraphBuilder> graph_;
  FirstPaint paints_{*this};
  bool engineShown_ = false;
  std::optional<QImage> standIn_;
};

// A live channel named as MPEG-TS is fed too, from the one connection that looked at it. Of
// another shape than the window: the stand-in has black bars where the engine's has them.
TEST_P(KeyFrameStandInTest, ShowsTheKeyFrameOfAStreamWithBFramesBeforeTheEngine) {
  const streaming::TsBroadcaster channel(testmedia::PlainColourClip("640x360"));
  ASSERT_TRUE(channel.Url().endsWith(".ts"));
  ASSERT_TRUE(Play(channel.Url()));
  ASSERT_TRUE(standIn_) << "the engine's picture came first";
  EXPECT_TRUE(picturecheck::ShowsPlainColour(*standIn_, kClipColour));
  // The engine's picture has taken over without a jump: the same, read from the screen.
  const QImage engines = picturecheck::GrabOnScreen(&owner_);
  EXPECT_TRUE(picturecheck::ShowsPlainColour(engines, kClipColour));
  EXPECT_LT(picturecheck::MeanDifference(*standIn_, engines), kSamePicture);
  EXPECT_EQ(channel.Joins().Count(), 1);
}

TEST_P(KeyFrameStandInTest, ShowsTheKeyFrameOfAnHevcStreamBeforeTheEngine) {
  const streaming::TsBroadcaster channel(testmedia::BroadcastHevcClip(0));
  ASSERT_TRUE(Play(UnnamedAddress(channel)));
  ASSERT_TRUE(standIn_) << "the engine's picture came first";
  EXPECT_TRUE(picturecheck::ShowsTestPattern(*standIn_));
  EXPECT_TRUE(picturecheck::ShowsTestPattern(picturecheck::GrabOnScreen(&owner_)));
}

// Where the engine reads the stream itself, its own first picture is the first one shown.
TEST_P(KeyFrameStandInTest, LeavesAStreamTheEngineReadsAsItWas) {
  const streaming::UdpBroadcaster channel(testmedia::PlainColourClip());
  ASSERT_TRUE(Play(channel.Url()));
  EXPECT_FALSE(standIn_);
}

INSTANTIATE_TEST_SUITE_P(Drawings, KeyFrameStandInTest,
                         testing::Values(Drawing{PictureDrawing::OpenGLThroughMemory, "Memory"},
                                         Drawing{PictureDrawing::OpenGLOnScreen, "Screen"}),
                         [](const testing::TestParamInfo<Drawing>& drawing) {
                           return std::string(drawing.param.name);
                         });

}  // namespace
