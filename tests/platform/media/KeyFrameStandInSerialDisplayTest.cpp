#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/com/ComLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/media/ComInstance.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/video/VideoWindowWidget.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

// A cold start of a stream efir fetches itself shows its first key frame, decoded by efir,
// before the engine's first picture, which waits for the decoder's reorder depth.
namespace {

const QColor kClipColour(0x20, 0x50, 0xc0);

// An address not named as media, which efir fetches itself and feeds to the engine, as it
// does one named as MPEG-TS.
QString UnnamedAddress(const streaming::TsBroadcaster& channel) {
  return QString(channel.Url()).replace("channel.ts", "channel");
}

class KeyFrameStandInTest : public testing::Test {
 protected:
  // Painted from memory by the video window.
  const GraphClassRegistration observed_{
      {.player = {.drawing = PictureDrawing::OpenGLThroughMemory},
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

  // What the video window showed at its first paint, when that was not the engine's picture.
  class FirstPaint : public QObject {
   public:
    explicit FirstPaint(KeyFrameStandInTest& test) : test_(test) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = qobject_cast<VideoWindowWidget*>(watched);
      if (!window || event->type() != QEvent::Paint || painted_) return false;
      painted_ = true;
      // Twice round the loop: the engine's first paint reports itself after one.
      QTimer::singleShot(0, window, [this, window] {
        QTimer::singleShot(0, window, [this, window] {
          if (!test_.engineShown_) test_.standIn_ = window->grab().toImage();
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

// A live channel named as MPEG-TS is fed too, from the one connection that looked at it.
TEST_F(KeyFrameStandInTest, ShowsTheKeyFrameOfAStreamWithBFramesBeforeTheEngine) {
  const streaming::TsBroadcaster channel(testmedia::PlainColourClip());
  ASSERT_TRUE(channel.Url().endsWith(".ts"));
  ASSERT_TRUE(Play(channel.Url()));
  ASSERT_TRUE(standIn_) << "the engine's picture came first";
  EXPECT_TRUE(picturecheck::ShowsPlainColour(*standIn_, kClipColour));
  // The engine's picture has taken over: the same, read from the screen.
  EXPECT_TRUE(picturecheck::ShowsPlainColour(picturecheck::GrabOnScreen(&owner_), kClipColour));
  EXPECT_EQ(channel.Joins().Count(), 1);
}

TEST_F(KeyFrameStandInTest, ShowsTheKeyFrameOfAnHevcStreamBeforeTheEngine) {
  const streaming::TsBroadcaster channel(testmedia::BroadcastHevcClip(0));
  ASSERT_TRUE(Play(UnnamedAddress(channel)));
  ASSERT_TRUE(standIn_) << "the engine's picture came first";
  EXPECT_TRUE(picturecheck::ShowsTestPattern(*standIn_));
  EXPECT_TRUE(picturecheck::ShowsTestPattern(picturecheck::GrabOnScreen(&owner_)));
}

// Where the engine reads the stream itself, its own first picture is the first one shown.
TEST_F(KeyFrameStandInTest, LeavesAStreamTheEngineReadsAsItWas) {
  const streaming::UdpBroadcaster channel(testmedia::PlainColourClip());
  ASSERT_TRUE(Play(channel.Url()));
  EXPECT_FALSE(standIn_);
}

}  // namespace
