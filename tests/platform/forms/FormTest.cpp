/*
 * Checks the form class: its caption, the create, show and close handlers, and what happens to
 * closing and input while the program is busy. Handlers are plain function members set by each
 * test. Errors thrown in them are expected to end in a message box, which a DialogWatcher records
 * and dismisses. The busy tests open a BusyScope in an inner block, so the wait ends at the
 * closing brace.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <stdexcept>

#include "platform/forms/BusyScope.h"
#include "platform/forms/Form.h"
#include "platform/forms/WindowSystemText.h"
#include "support/DialogWatcher.h"

namespace {

TEST(FormTest, CaptionIsWindowTitle) {
  TForm form;
  form.SetCaption(QStringLiteral("Россия 24"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Россия 24"));
  EXPECT_EQ(form.Caption(), QStringLiteral("Россия 24"));
}

// The window system is given the caption's start; the program keeps all of it.
TEST(FormTest, LongCaptionIsCutForWindowSystemAndKeptWhole) {
  TForm form;
  const QString caption = QString(kMaxCaptionLength + 100, QLatin1Char('x'));
  form.SetCaption(caption);
  form.show();
  EXPECT_EQ(form.windowTitle(), caption.left(kMaxCaptionLength));
  EXPECT_EQ(form.windowHandle()->title().size(), kMaxCaptionLength);
  // Caption() must not be read back from the window title, which holds only the first part.
  EXPECT_EQ(form.Caption(), caption);
}

struct CutCase {
  const char* name;
  QString text;
  QString shown;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutToLengthTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutToLengthTest, KeepsAtMostFourCharactersAndNoHalfPair) {
  EXPECT_EQ(CutToLength(GetParam().text, 4), GetParam().shown);
}

const QString kAstral = QString::fromUtf8("\xF0\x9D\x90\x80");  // two UTF-16 units

// Lengths are in UTF-16 units. "abc" plus a pair makes 5, and a cut at 4 would split the pair, so
// only 3 are kept. "ab" plus a pair is exactly 4, so the pair stays and the "d" goes.
INSTANTIATE_TEST_SUITE_P(
    Texts, CutToLengthTest,
    testing::Values(CutCase{"Short", "abc", "abc"}, CutCase{"Exact", "abcd", "abcd"},
                    CutCase{"Longer", "abcdef", "abcd"},
                    CutCase{"PairOnEdge", "abc" + kAstral, "abc"},
                    CutCase{"PairBeforeEdge", "ab" + kAstral + "d", "ab" + kAstral}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(FormTest, DoCreateRunsOnCreateAndReportsItsErrorInBox) {
  DialogWatcher watcher;
  TForm form;
  int runs = 0;
  form.OnCreate = [&](TObject* sender) {
    EXPECT_EQ(sender, &form);
    ++runs;
    throw Exception(QStringLiteral("create failed"));
  };
  // The handler's exception must not leave this call: the checks after it run only if it was
  // caught and turned into a box. The box text gains a dot because "d" sorts above ".".
  form.DoCreate();
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(watcher.Dialogs().size(), 1);
  EXPECT_TRUE(watcher.Dialogs().front().texts.contains(QStringLiteral("create failed.")));
}

TEST(FormTest, OnShowRunsOnceJustBeforeWindowIsVisible) {
  TForm form;
  int runs = 0;
  // Starts as true so that the test fails if the handler never sets it.
  bool visibleOnScreen = true;
  form.OnShow = [&](TObject*) {
    ++runs;
    // The native window may not exist yet when the handler runs, so the handle is checked before
    // it is used.
    visibleOnScreen = form.windowHandle() != nullptr && form.windowHandle()->isVisible();
    form.SetCaption(QStringLiteral("shown"));
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(visibleOnScreen);
  EXPECT_EQ(form.windowHandle()->title(), QStringLiteral("shown"));
}

TEST(FormTest, ErrorInOnShowIsReportedAndWindowStillShows) {
  DialogWatcher watcher;
  TForm form;
  // A standard exception, not the program's own Exception type, so the reporting has to cover
  // both.
  form.OnShow = [](TObject*) { throw std::runtime_error("show failed"); };
  form.show();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(watcher.Dialogs().size(), 1);
  EXPECT_TRUE(watcher.Dialogs().front().texts.contains(QStringLiteral("show failed.")));
}

struct CloseCase {
  const char* name;
  // Receives the action by reference. It arrives as caHide, and setting it to caNone refuses the
  // close.
  TCloseEvent handler;
  bool closes;
  int errorBoxes;
};

void PrintTo(const CloseCase& testCase, std::ostream* out) { *out << testCase.name; }

class FormCloseTest : public testing::TestWithParam<CloseCase> {};

TEST_P(FormCloseTest, ClosesUnlessHandlerRaisesOrRefuses) {
  DialogWatcher watcher;
  TForm form;
  form.OnClose = GetParam().handler;
  form.show();
  // close() reports whether the window really closed. A handler that throws counts as a refusal
  // and also produces one error box.
  EXPECT_EQ(form.close(), GetParam().closes);
  EXPECT_EQ(form.isVisible(), !GetParam().closes);
  EXPECT_EQ(watcher.Dialogs().size(), GetParam().errorBoxes);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, FormCloseTest,
    testing::Values(
        CloseCase{"Unassigned", nullptr, true, 0},
        CloseCase{"LeavesActionAlone",
                  [](TObject*, TCloseAction& action) { EXPECT_EQ(action, TCloseAction::caHide); },
                  true, 0},
        CloseCase{"SetsNone", [](TObject*, TCloseAction& action) { action = TCloseAction::caNone; },
                  false, 0},
        CloseCase{"Raises",
                  [](TObject*, TCloseAction&) {
                    throw EIniFileException(QStringLiteral("Unable to write to /x"));
                  },
                  false, 1}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// However many close requests come while the program waits, the window closes once, when the
// wait is over.
class FormCloseDuringWaitTest : public testing::TestWithParam<int> {};

TEST_P(FormCloseDuringWaitTest, IsDeferredToItsEndAndClosesOnce) {
  TForm form;
  int closes = 0;
  form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  form.show();
  {
    const BusyScope busy;
    // Each request is turned down at once, and the handler has not run by the end of the wait.
    for (int request = 0; request < GetParam(); ++request) EXPECT_FALSE(form.close());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form.isVisible());
  }
  // The deferred close arrives through the event loop, so this processes events until the window
  // is hidden.
  QTRY_VERIFY(!form.isVisible());
  // One more round of events gives a second queued close the chance to run, which would raise the
  // count to 2.
  QCoreApplication::processEvents();
  EXPECT_EQ(closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, FormCloseDuringWaitTest, testing::Values(1, 2));

// The window takes no input while the program waits; a click then does nothing, later or now.
TEST(BusyScopeTest, UserInputDuringWaitIsDropped) {
  QPushButton button(QStringLiteral("Удалить"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  {
    BusyScope busy;
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    // Events are processed inside the scope too, so input must be dropped during the wait itself.
    busy.ProcessEvents(10);
  }
  // Leaves time after the wait for any postponed click to arrive before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(clicks, 0);
  // The same click now counts, which shows that the earlier zero came from the wait and not from a
  // dead button.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
