/*
 * Checks full screen under a running window manager: the picture fills the screen, and leaving
 * puts the window back as it was. The fixture waits for the window to be framed, then fills and
 * scrolls its list; State takes a snapshot before the switch, to be compared with a later one.
 * Changes are polled for with a time limit, since the window manager answers in its own time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>
#include <optional>

#include "support/RealInput.h"
#include "support/WindowManager.h"
#include "support/streaming/FullScreenWatch.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

// These tests start a window manager on the test run's display, so they run alone.

namespace {

// More rows than the list shows at once, which SetUp needs to get it scrolled.
constexpr int kChannels = 20;

// What the window looks like to the user, everything that leaving full screen puts back.
struct WindowState {
  QRect geometry;
  bool maximized;
  int row;
  int topRow;
  // Compared as a pointer: the very same widget must have the focus again.
  QWidget* focus;
  QString caption;
  Entries entries;
  // Compares every field, so a field added here is checked by the tests without more work.
  bool operator==(const WindowState&) const = default;
};

// The caption and the entries are compared but not printed: when a failure shows two equal texts,
// the difference lies in one of those.
void PrintTo(const WindowState& state, std::ostream* out) {
  const QRect& g = state.geometry;
  *out << "geometry " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
       << (state.maximized ? " maximised" : "") << ", row " << state.row << ", top row "
       << state.topRow << ", focus " << state.focus;
}

class FullScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    // Managed: the window manager has framed the window.
    ASSERT_TRUE(WaitFor([&] { return Form().windowHandle()->frameMargins().top() > 0; }, 10'000));
    for (int channel = 1; channel <= kChannels; ++channel) {
      List().InsertRow(QString("Канал %1").arg(channel),
                       QString("http://127.0.0.1/%1").arg(channel), true);
    }
    // A current row the list had to scroll to.
    List().setFocus();
    for (int step = 0; step < 12; ++step) QTest::keyClick(&List(), Qt::Key_Down);
    // With the list still at its top, a scroll position lost in full screen would go unnoticed.
    ASSERT_GT(List().TopRow(), 1);
  }

  TForm1& Form() { return window_->Form(); }
  TValueListEditor& List() { return *Form().ValueListEditor1; }

  WindowState State() {
    Entries entries;
    for (int row = 1; row < List().RowCount(); ++row)
      entries.emplace_back(List().Cells(0, row), List().Cells(1, row));
    return {Form().geometry(),    Form().isMaximized(), List().Row(), List().TopRow(),
            Form().focusWidget(), Form().Caption(),     entries};
  }

  void PlayClip() {
    // The picture must be there before a double click, which on the bare panel does not lead to
    // full screen.
    window_->Choose("Тест", testmedia::TransportStreamClip());
    ASSERT_TRUE(WaitFor([&] { return window_->ShowsPicture(); }, 8000));
  }

 public:
  // Public because the functions in Way are called from outside the class.
  void DoubleClickVideoArea() { DoubleClickMiddleOf(*Form().Panel1); }

 protected:
  // The window's state alone does not prove its size, so the window and the panel in it are
  // measured too.
  bool FillsTheScreen() {
    const QRect screen = Form().screen()->geometry();
    return Form().isFullScreen() && Form().geometry() == screen &&
           Form().Panel1->geometry() == Form().rect();
  }

  WindowManager windowManager_;  // first: the window is shown to it
  // Declared after the window manager, so the window is also destroyed before it.
  std::optional<PlaybackWindow> window_{std::in_place};
};

// How the user leaves full screen.
struct Way {
  const char* label;
  bool maximized;
  std::function<void(FullScreenTest&)> leave;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.label; }

// FullScreenTest already derives from testing::Test, so only the parameter is added; TestWithParam
// would bring in a second Test base.
class FullScreenWayTest : public FullScreenTest, public testing::WithParamInterface<Way> {};

TEST_P(FullScreenWayTest, ShowsThePictureOverTheWholeScreenAndPutsTheWindowBack) {
  if (GetParam().maximized) {
    Form().showMaximized();
    ASSERT_TRUE(WaitFor([&] { return Form().isMaximized(); }, 5000));
  } else {
    // Moves the window and makes it larger, so that the geometry to put back is not the one it
    // opened with: 800x600 at 100,100 would become 860x640 at 137,121.
    Form().setGeometry(Form().geometry().translated(37, 21).adjusted(0, 0, 60, 40));
  }
  QTest::qWait(300);  // the window manager's answer to the change
  PlayClip();
  // Taken with the clip already playing, so that what playing itself changes counts as the state
  // to return to.
  const WindowState before = State();

  DoubleClickVideoArea();
  ASSERT_TRUE(WaitFor([&] { return FillsTheScreen(); }, 5000));
  EXPECT_FALSE(List().isVisible());
  EXPECT_FALSE(Form().Button1->isVisible());
  EXPECT_FALSE(Form().Button2->isVisible());
  // The picture keeps its shape: the screen is less wide than the pattern, so black lies above
  // and below it.
  ASSERT_TRUE(WaitFor(
      [&] {
        const QImage screen = Form().screen()->grabWindow(0).toImage();
        // The middle half each way: on a 1280x1024 screen, 640x512 from 320,256.
        const QRect middle(screen.width() / 4, screen.height() / 4, screen.width() / 2,
                           screen.height() / 2);
        // Four pixels in from the edges, black at the top centre shows the bar above the picture,
        // and another colour at the left centre shows that the picture reaches the side.
        return picturecheck::ShowsTestPattern(screen.copy(middle)) &&
               screen.pixelColor(screen.width() / 2, 4) == Qt::black &&
               screen.pixelColor(4, screen.height() / 2) != Qt::black;
      },
      5000));

  GetParam().leave(*this);
  EXPECT_TRUE(WaitFor([&] { return State() == before; }, 5000));
  // Looks again so that a mismatch prints both states, where the wait alone would only report
  // false.
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(List().isVisible());
  EXPECT_TRUE(Form().Button1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Leave, FullScreenWayTest,
    testing::Values(Way{"double_click", false,
                        [](FullScreenTest& test) { test.DoubleClickVideoArea(); }},
                    Way{"escape", false,
                        [](FullScreenTest&) {
                          // Goes through the display and not straight to a widget, so it arrives
                          // only if the full-screen window has the keyboard focus.
                          Xdotool({"key", "Escape"});
                        }},
                    Way{"double_click_maximised", true,
                        [](FullScreenTest& test) { test.DoubleClickVideoArea(); }},
                    Way{"escape_maximised", true,
                        [](FullScreenTest&) {
                          Xdotool({"key", "Escape"});
                        }}),
    [](const testing::TestParamInfo<Way>& info) { return info.param.label; });

TEST_F(FullScreenTest, ADoubleClickOnTheBarePanelChangesNothing) {
  const WindowState before = State();
  DoubleClickVideoArea();
  // Waits the whole 1.5 s when nothing changes, so that a late switch to full screen is caught
  // too.
  EXPECT_FALSE(WaitFor([&] { return Form().isFullScreen(); }, 1500));
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(List().isVisible());
}

TEST_F(FullScreenTest, ThePointerHidesWhileItRestsAndShowsWhenItMoves) {
  PlayClip();
  DoubleClickVideoArea();
  ASSERT_TRUE(WaitFor([&] { return FillsTheScreen(); }, 5000));
  // Looked at right after the switch, before the pointer has rested long enough to be hidden.
  EXPECT_NE(Form().cursor().shape(), Qt::BlankCursor);
  EXPECT_TRUE(WaitFor([&] { return Form().cursor().shape() == Qt::BlankCursor; }, 4000));
  Xdotool({"mousemove_relative", "--", "15", "10"});
  EXPECT_TRUE(WaitFor([&] { return Form().cursor().shape() != Qt::BlankCursor; }, 2000));
}

}  // namespace
