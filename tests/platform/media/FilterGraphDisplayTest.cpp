#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "FilterGraphFixture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/streaming/MouseDrain.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/ScriptedServer.h"
#include "support/streaming/TestMedia.h"

namespace {

constexpr int kNotice = QEvent::User + 7;

// Counts the messages of one type a widget is sent.
class NoticeCounter : public QObject {
 public:
  NoticeCounter(QWidget* window, int message, int& count)
      : window_(window), message_(message), count_(count) {
    window_->installEventFilter(this);
  }
  ~NoticeCounter() override { window_->removeEventFilter(this); }
  NoticeCounter(const NoticeCounter&) = delete;
  NoticeCounter& operator=(const NoticeCounter&) = delete;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != message_) return false;
    ++count_;
    return true;
  }

 private:
  QWidget* window_;
  int message_;
  int& count_;
};

TEST_F(FilterGraphTest, PlaysALocalClipInTheOwnersArea) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  EXPECT_EQ(EngineNumber(graph_.Get(), "pause"), 1) << "nothing plays before Run";
  const double opened = Seconds();
  control_->Run();
  EXPECT_TRUE(WaitFor([&] { return Seconds() > opened + 1.0; }));
  ASSERT_TRUE(WaitFor([&] { return Visible(); }));
  QWidget* video = owner_->findChild<QWidget*>();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->geometry(), owner_->rect());
  // The owner's own rendering: on an X display the screen itself is read in
  // VideoWindowSerialDisplayTest, alone, since other tests' windows may cover this one.
  const QImage shown = owner_->grab().toImage();
  EXPECT_TRUE(picturecheck::ShowsTestPattern(shown));
  // The pattern's clock sits in a dark box at the top left, above its red band: upright.
  EXPECT_LT(shown.pixelColor(4, 4).value(), 80);
  EXPECT_EQ(shown.pixelColor(4, shown.height() - 4).hsvHue() / 30, 0);
}

// The next graph takes over the player the last one left playing: its stream opens paused, and
// plays only once it runs.
TEST_F(FilterGraphTest, TheNextStreamAlsoWaitsForRun) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  control_->Run();
  ASSERT_TRUE(WaitFor([&] { return Seconds() > 0.5; }));
  Release();

  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  QTest::qWait(300);
  EXPECT_EQ(EngineNumber(graph_.Get(), "pause"), 1);
  EXPECT_LT(Seconds(), 0.1) << "the stream played before Run";
}

// Serves `file` as a web server serves a file: its length told, and any part of it asked for
// from a byte on.
streaming::ScriptedServer::Reply FileReply(const QByteArray& file) {
  return [file](streaming::Connection& connection, const QByteArray& request) {
    const QByteArray fields = "Content-Type: video/mp2t\r\nAccept-Ranges: bytes\r\n";
    const QByteArray range = streaming::HeaderValue(request, "Range");
    if (!range.startsWith("bytes="))
      return streaming::SendDocument(connection, "200 OK", file, fields);
    const qsizetype from = std::min(range.sliced(6).split('-').value(0).toLongLong(), file.size());
    return streaming::SendDocument(connection, "206 Partial Content", file.sliced(from),
                                   fields + "Content-Range: bytes " + QByteArray::number(from) +
                                       '-' + QByteArray::number(file.size() - 1) + '/' +
                                       QByteArray::number(file.size()) + "\r\n");
  };
}

// A file on the disk, or one over http whose reply tells its length, however it is named.
struct FileCase {
  const char* label;
  QByteArray path;  // on the server; empty: the clip on the disk
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.label; }

class FileEndTest : public FilterGraphTest, public testing::WithParamInterface<FileCase> {
 protected:
  QString Address() {
    const FileCase& c = GetParam();
    if (c.path.isEmpty()) return testmedia::ShortClip();
    server_.On(c.path, FileReply(ReadWholeFile(testmedia::ShortClip())));
    return server_.Url(c.path);
  }
  streaming::ScriptedServer server_;
};

// What the graph tells of a file that plays to its end: it plays, its picture moves, then stops
// moving, and the stream is complete; a file never breaks off, however it ends. That it plays
// and that its picture moves are told as each is seen, in either order.
TEST_P(FileEndTest, TellsOfAFilesPictureAndItsEnd) {
  ASSERT_EQ(Render(Address()), S_OK);
  Show();
  ComPtr<IMediaEventEx> events;
  graph_->QueryInterface(IID_IMediaEventEx, events.Receive());
  ASSERT_TRUE(events);
  int notices = 0;
  NoticeCounter counter(owner_.get(), kNotice, notices);
  events->SetNotifyWindow(owner_.get(), kNotice, 0);
  control_->Run();

  std::vector<std::pair<LONG, LONG_PTR>> told;
  ASSERT_TRUE(WaitFor([&] {
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) told.emplace_back(code, param1);
    return !told.empty() &&
           (told.back().first == EC_COMPLETE || told.back().first == EC_STREAM_BROKEN);
  }));
  EXPECT_EQ(notices, static_cast<int>(told.size())) << "one message to the window per event";
  const std::pair<LONG, LONG_PTR> playing{EC_STREAM_PLAYING, 0};
  EXPECT_EQ(std::count(told.begin(), told.end(), playing), 1);
  std::erase(told, playing);
  const std::vector<std::pair<LONG, LONG_PTR>> expected{
      {EC_PICTURE_MOVING, 1}, {EC_PICTURE_MOVING, 0}, {EC_COMPLETE, 0}};
  EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, FileEndTest,
                         testing::Values(FileCase{"on_the_disk", {}},
                                         FileCase{"named_as_mpeg_ts", "/films/short.ts"},
                                         FileCase{"named_as_nothing", "/films/short"}),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return info.param.label;
                         });

TEST_F(FilterGraphTest, ReleasingTheGraphRemovesItsVideoWindow) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  control_->Run();
  ASSERT_TRUE(WaitFor([&] { return Visible(); }));
  Release();
  EXPECT_TRUE(owner_->findChildren<QWidget*>().isEmpty());
}

TEST_F(FilterGraphTest, SoundOnlyPlaysWithoutCoveringTheOwner) {
  ASSERT_EQ(Render(testmedia::AudioOnlyClip()), S_OK);
  Show();
  control_->Run();
  EXPECT_TRUE(WaitFor([&] { return Seconds() > 1.0; }));
  EXPECT_FALSE(Visible());
}

TEST_F(FilterGraphTest, AMissingFileFails) {
  TempFolder folder;
  // Refused by the engine, not given up on at the open's deadline.
  EXPECT_EQ(Render(folder.File("missing.ts")), VFW_E_CANNOT_RENDER);
}

TEST_F(FilterGraphTest, TheGraphOutlivesItsVideoWindow) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  control_->Run();
  ASSERT_TRUE(WaitFor([&] { return Visible(); }));
  owner_.reset();
  EXPECT_TRUE(FAILED(window_->SetWindowPosition(0, 0, 10, 10)));
  EXPECT_TRUE(WaitFor([&] { return Seconds() > 1.0; }));
  Release();
}

// The video widget passes the pointer on as it comes, a double click included (the real
// pointer on the picture's own window is tested alone, in VideoWindowSerialDisplayTest).
TEST_F(FilterGraphTest, MouseInputGoesToTheMessageDrain) {
  ASSERT_EQ(Render(testmedia::TransportStreamClip()), S_OK);
  Show();
  control_->Run();
  ASSERT_TRUE(WaitFor([&] { return Visible(); }));
  MouseDrain drain;
  window_->put_MessageDrain(&drain);
  QWidget* video = owner_->findChild<QWidget*>();
  const QPoint point(30, 40);
  QTest::mouseClick(video, Qt::LeftButton, {}, point);
  QTest::mouseDClick(video, Qt::LeftButton, {}, point);
  const QPoint expected = drain.mapFromGlobal(video->mapToGlobal(point));
  EXPECT_EQ(drain.pressedAt, expected);
  EXPECT_EQ(drain.doubleClickedAt, expected);
}

TEST(ComObjectCreationTest, FailsWithoutTheLibraryOrForUnknownClasses) {
  struct Case {
    const char* what;
    bool initialised;
    CLSID clsid;
    IID iid;
    HRESULT expected;
  };
  const CLSID unknown{0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const Case cases[] = {
      {"not initialised", false, CLSID_FilterGraph, IID_IGraphBuilder, CO_E_NOTINITIALIZED},
      {"unknown class", true, unknown, IID_IGraphBuilder, REGDB_E_CLASSNOTREG},
      {"unknown interface", true, CLSID_FilterGraph, unknown, E_NOINTERFACE},
  };
  ASSERT_EQ(ComInitializationCount(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.initialised) CoInitialize(nullptr);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.Receive()),
              c.expected);
    EXPECT_FALSE(object);
    if (c.initialised) CoUninitialize();
  }
}

}  // namespace
