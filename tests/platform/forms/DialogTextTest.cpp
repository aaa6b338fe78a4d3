// What every dialog and box shows: the window's font, and texts cut to what the window system
// copes with.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/forms/Dialogs.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/WindowFont.h"
#include "platform/forms/WindowSystemText.h"
#include "support/DialogWatcher.h"

namespace {

struct OpenCase {
  const char* name;
  // Opens the dialog with the given text and returns once it has been closed, so the watcher's
  // answer must be set before the call.
  std::function<void(const QString& text)> open;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

// Shared by both suites below. InputBox gets the text as caption, prompt and default alike, so a
// single call tests each place where it can be shown.
const OpenCase kDialogs[] = {
    {"InputBox", [](const QString& text) { InputBox(text, text, text); }},
    {"ShowMessage", [](const QString& text) { ShowMessage(text); }},
    {"ShowException", [](const QString& text) { ShowException(text); }},
};

QString CaseName(const testing::TestParamInfo<OpenCase>& info) { return info.param.name; }

class DialogFontTest : public testing::TestWithParam<OpenCase> {};

TEST_P(DialogFontTest, EveryControlUsesTheWindowsFont) {
  DialogWatcher watcher;
  QStringList mismatches;
  int controls = 0;
  watcher.AnswerWith([&](QWidget* dialog) {
    // The expected font is worked out from the dialog's own vertical DPI, so the comparison holds
    // whatever the screen's scaling is.
    const QFont expected = WindowFont(dialog->logicalDpiY());
    for (const QWidget* control : dialog->findChildren<QWidget*>()) {
      // Only the controls that carry text are compared; containers and other helper widgets among
      // the children are passed over.
      if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QLineEdit*>(control) &&
          !qobject_cast<const QPushButton*>(control))
        continue;
      ++controls;
      const QFont font = control->font();
      // A font set in points reports a pixel size of -1, so it counts as a mismatch even if it
      // looks the same.
      if (font.family() != expected.family() || font.pixelSize() != expected.pixelSize())
        mismatches << QStringLiteral("%1: %2 %3px")
                          .arg(control->metaObject()->className(), font.family())
                          .arg(font.pixelSize());
    }
    dialog->close();
  });
  GetParam().open(QStringLiteral("Например: Россия 24"));
  // Without a minimum count, a dialog in which no control was found would pass with an empty list
  // of mismatches.
  EXPECT_GE(controls, 2);
  EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFontTest, testing::ValuesIn(kDialogs),
                         [](const auto& info) { return CaseName(info).toStdString(); });

class DialogLongTextTest : public testing::TestWithParam<OpenCase> {};

// A channel name or a path may be of any length; the window system is given only its start.
TEST_P(DialogLongTextTest, TitleAndTextsAreCutToWhatTheWindowSystemTakes) {
  DialogWatcher watcher;
  // The sum of both limits plus 100 is longer than either one, so the text has to be cut in a
  // label as well as in an edit.
  const QString text(kMaxLabelLength + kMaxEditLength + 100, QLatin1Char('y'));
  watcher.AnswerWith([](QWidget* dialog) { dialog->close(); });
  GetParam().open(text);
  ASSERT_EQ(watcher.Dialogs().size(), 1);
  const DialogWatcher::Seen& seen = watcher.Dialogs().front();
  EXPECT_LE(seen.title.size(), kMaxCaptionLength);
  // The loop below would pass without checking anything if no text had been recorded.
  ASSERT_FALSE(seen.texts.isEmpty());
  for (const QString& shown : seen.texts) EXPECT_LE(shown.size(), kMaxLabelLength);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLongTextTest, testing::ValuesIn(kDialogs),
                         [](const auto& info) { return CaseName(info).toStdString(); });

TEST(DialogLongTextTest, InputBoxShowsTheDefaultsStartAndGivesItBackWholeOnCancel) {
  DialogWatcher watcher;
  // The prefix adds 8 characters to a filler that already fills the edit, so exactly 8 cannot be
  // shown.
  const QString address = QStringLiteral("mms://a/") + QString(kMaxEditLength, QLatin1Char('z'));
  qsizetype shown = -1;
  watcher.AnswerWith([&](QWidget* dialog) {
    shown = dialog->findChild<QLineEdit*>()->text().size();
    dialog->close();
  });
  // Closing gives back the default as it was passed in, not the shortened text in the edit.
  EXPECT_EQ(InputBox(QStringLiteral("Caption"), QStringLiteral("Prompt"), address), address);
  EXPECT_EQ(shown, kMaxEditLength);
}

}  // namespace
