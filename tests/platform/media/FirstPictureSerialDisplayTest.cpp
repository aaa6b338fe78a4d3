#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/media/ComInstance.h"
#include "platform/media/ComLibrary.h"
#include "platform/media/ComPtr.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/PlaybackProbe.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

namespace {

// Switching between live channels joined mid-stream: the new stream's first picture comes up to
// a second after it opens, and the player redraws the old output (blank) meanwhile.
class FirstPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    owner_.resize(320, 240);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    SetFirstPictureObserver([this] {
      patternWhenReported_ = picturecheck::ShowsTestPattern(picturecheck::GrabOnScreen(&owner_));
    });
  }
  void TearDown() override {
    SetFirstPictureObserver(nullptr);
    graph_ = nullptr;
    CoUninitialize();
  }

  // Releases the graph playing and plays `address` in a new one, as the program does.
  void Play(const QString& address) {
    graph_ = nullptr;
    patternWhenReported_.reset();
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IGraphBuilder, graph_.Receive())));
    const std::u16string text = address.toStdU16String();
    ASSERT_EQ(graph_->RenderFile(text.c_str(), nullptr), S_OK);
    ComPtr<IVideoWindow> window;
    ComPtr<IMediaControl> control;
    graph_->QueryInterface(IID_IVideoWindow, window.Receive());
    graph_->QueryInterface(IID_IMediaControl, control.Receive());
    window->put_Owner(&owner_);
    window->SetWindowPosition(0, 0, owner_.width(), owner_.height());
    control->Run();
  }

  bool WaitForReport() {
    const QDeadlineTimer deadline(8000);
    while (!patternWhenReported_ && !deadline.hasExpired()) QTest::qWait(5);
    return patternWhenReported_.has_value();
  }

  // A busy display may put a swapped frame on screen a moment after the swap. Looking again
  // 100 ms later still tells the picture from the blank frames that come a second before it.
  bool ShownWhenReported() {
    if (*patternWhenReported_) return true;
    QTest::qWait(100);
    return picturecheck::ShowsTestPattern(picturecheck::GrabOnScreen(&owner_));
  }

  QWidget owner_;
  ComPtr<IGraphBuilder> graph_;
  std::optional<bool> patternWhenReported_;
};

TEST_F(FirstPictureTest, IsReportedWhenTheNewStreamsPictureIsOnScreen) {
  const streaming::TsBroadcaster first(testmedia::StillPictureClip(0));
  const streaming::TsBroadcaster second(testmedia::StillPictureClip(1));
  const QString addresses[] = {first.Url(), second.Url(), first.Url()};
  for (const QString& address : addresses) {
    Play(address);
    ASSERT_TRUE(WaitForReport()) << address.toStdString();
    EXPECT_TRUE(ShownWhenReported())
        << "reported before its picture was seen: " << address.toStdString();
    QTest::qWait(200);
  }
}

}  // namespace
