/*
 * Checks that an open dialog keeps clicks from the window behind it while that window still
 * handles resizes. The dialog call blocks, so the window is clicked and resized from the watcher's
 * callback, which then closes the dialog with Esc. A last click shows that input works again.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>

#include "platform/forms/Dialogs.h"
#include "support/DialogWatcher.h"

namespace {

struct OpenDialog {
  const char* label;
  std::function<void()> open;
};

void PrintTo(const OpenDialog& c, std::ostream* os) { *os << c.label; }

// A window that counts the clicks on its button and its own resizes.
class CountingWindow : public QWidget {
 public:
  CountingWindow() : button(this) {
    QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    resize(300, 200);
    button.setGeometry(10, 10, 100, 30);
  }
  QPushButton button;
  int clicks = 0;
  int resizes = 0;

 protected:
  void resizeEvent(QResizeEvent* /*event*/) override { ++resizes; }
};

// Through the window system, where a modal dialog blocks input to other windows.
void ClickButton(CountingWindow& window) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.button.geometry().center());
}

class DialogModalityTest : public testing::TestWithParam<OpenDialog> {};

TEST_P(DialogModalityTest, MainWindowTakesNoInputButStillResizes) {
  CountingWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  DialogWatcher watcher;
  // Starts at -1 so that the expected 0 can only come from the callback having run.
  int clicksDuring = -1;
  bool resizedDuring = false;
  watcher.AnswerWith([&](QWidget* dialog) {
    ClickButton(window);
    clicksDuring = window.clicks;
    // Showing the window already caused resizes, so only an increase from this point counts.
    const int before = window.resizes;
    window.resize(400, 300);
    // The resize may arrive later through the event loop, so events are processed for up to two
    // seconds until it does.
    resizedDuring = QTest::qWaitFor([&] { return window.resizes > before; }, 2000);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });

  GetParam().open();

  EXPECT_EQ(clicksDuring, 0);
  EXPECT_TRUE(resizedDuring);
  ClickButton(window);
  EXPECT_EQ(window.clicks, 1) << "input comes back once the dialog is gone";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogModalityTest,
                         testing::Values(OpenDialog{"InputBox", [] { InputBox("c", "p", ""); }},
                                         OpenDialog{"ShowMessage", [] { ShowMessage("text"); }}),
                         [](const testing::TestParamInfo<OpenDialog>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
