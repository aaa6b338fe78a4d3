/*
 * Checks what InputBox returns for each way a user can leave it, and how the dialog looks while it
 * is open. InputBox does not return until its dialog is closed, so the user's part is handed to a
 * DialogWatcher beforehand and runs with the open dialog as its argument. The returned text is
 * compared afterwards.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "platform/forms/Dialogs.h"
#include "support/DialogWatcher.h"

namespace {

QLineEdit* EditOf(QWidget* dialog) { return dialog->findChild<QLineEdit*>(); }

// Compares the whole caption, including any mnemonic mark, and gives null when no button matches.
QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

struct InputCase {
  const char* label;
  QString defaultText;
  // Runs while InputBox is still waiting, so it has to end with something that closes the dialog;
  // otherwise the call would not return.
  std::function<void(QWidget* dialog)> user;
  QString expected;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.label; }

void Type(QWidget* dialog, const QString& text) { QTest::keyClicks(EditOf(dialog), text); }
// The key goes to the edit, as it would for a user who is typing. A line edit passes Enter and Esc
// on to its dialog, so this also covers the way from the edit to the default button or to
// cancelling.
void Press(QWidget* dialog, Qt::Key key) { QTest::keyClick(EditOf(dialog), key); }

// 33 characters of address and 267 of filler make 300, well past 255.
const QString kLongAddress =
    QStringLiteral("http://127.0.0.1/live.m3u8?token=") + QString(267, QLatin1Char('x'));

class DialogInputBoxTest : public testing::TestWithParam<InputCase> {};

TEST_P(DialogInputBoxTest, ReturnsWhatTheUserConfirmed) {
  const InputCase& c = GetParam();
  DialogWatcher watcher;
  watcher.AnswerWith([&c](QWidget* dialog) { c.user(dialog); });

  EXPECT_EQ(InputBox(QStringLiteral("Caption"), QStringLiteral("Prompt"), c.defaultText),
            c.expected);
  // A single dialog must have appeared, so a repeated prompt would fail even if the text were
  // right.
  EXPECT_EQ(watcher.Dialogs().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogInputBoxTest,
    testing::Values(InputCase{"TypedThenEnter", QString(),
                              [](QWidget* d) {
                                Type(d, QStringLiteral("mms://a/b"));
                                Press(d, Qt::Key_Return);
                              },
                              QStringLiteral("mms://a/b")},
                    InputCase{"EnterKeepsDefault", QStringLiteral("old"),
                              [](QWidget* d) { Press(d, Qt::Key_Enter); }, QStringLiteral("old")},
                    // The default is fully selected, so typing replaces it.
                    InputCase{"TypingReplacesDefault", QStringLiteral("old"),
                              [](QWidget* d) {
                                Type(d, QStringLiteral("new"));
                                Press(d, Qt::Key_Return);
                              },
                              QStringLiteral("new")},
                    InputCase{"EnterOnEmptyGivesEmpty", QString(),
                              [](QWidget* d) { Press(d, Qt::Key_Return); }, QString()},
                    InputCase{"EscGivesDefault", QStringLiteral("old"),
                              [](QWidget* d) {
                                // Text that differs from the default is typed first, so returning
                                // the edit's content in place of the default would show up.
                                Type(d, QStringLiteral("new"));
                                Press(d, Qt::Key_Escape);
                              },
                              QStringLiteral("old")},
                    InputCase{"CancelButtonGivesDefault", QStringLiteral("old"),
                              [](QWidget* d) {
                                Type(d, QStringLiteral("new"));
                                QTest::mouseClick(ButtonOf(d, QStringLiteral("Cancel")),
                                                  Qt::LeftButton);
                              },
                              QStringLiteral("old")},
                    InputCase{"OkButtonGivesText", QString(),
                              [](QWidget* d) {
                                Type(d, QStringLiteral("new"));
                                QTest::mouseClick(ButtonOf(d, QStringLiteral("OK")),
                                                  Qt::LeftButton);
                              },
                              QStringLiteral("new")},
                    InputCase{"ClosingGivesDefault", QStringLiteral("old"),
                              [](QWidget* d) {
                                Type(d, QStringLiteral("new"));
                                // Takes the path of the window's own close button, which QDialog
                                // treats as a rejection, so the typed text is dropped as with Esc.
                                d->close();
                              },
                              QStringLiteral("old")},
                    // Addresses with access tokens run past 255 characters and must arrive whole.
                    InputCase{"LongPasteKeptWhole", QString(),
                              [](QWidget* d) {
                                // The address is pasted in one step, so a length limit on the edit
                                // would cut it here and the comparison would fail.
                                QGuiApplication::clipboard()->setText(kLongAddress);
                                QTest::keyClick(EditOf(d), Qt::Key_V, Qt::ControlModifier);
                                Press(d, Qt::Key_Return);
                              },
                              kLongAddress}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.label); });

TEST(DialogInputBoxLookTest, ShowsCaptionPromptSelectedDefaultAndTwoButtonsCentred) {
  DialogWatcher watcher;
  QString title, prompt, selected;
  bool wraps = false, okIsDefault = false, modal = false;
  QStringList buttons;
  QPoint centre;
  // Everything is copied into locals while the dialog is open, because its widgets cannot be
  // relied on once InputBox has returned. Esc comes last since it ends the dialog.
  watcher.AnswerWith([&](QWidget* dialog) {
    title = dialog->windowTitle();
    const auto* label = dialog->findChild<QLabel*>();
    prompt = label->text();
    wraps = label->wordWrap();
    // Comparing the selection with the default proves two things at once: the edit was filled with
    // it, and all of it is selected.
    selected = EditOf(dialog)->selectedText();
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
      buttons << button->text();
    }
    okIsDefault = ButtonOf(dialog, QStringLiteral("OK"))->isDefault();
    modal = dialog->windowModality() == Qt::ApplicationModal;
    centre = dialog->frameGeometry().center();
    Press(dialog, Qt::Key_Escape);
  });

  InputBox(QStringLiteral("Введите имя канала?"), QStringLiteral("Например: Россия 24"),
           QStringLiteral("preset"));

  EXPECT_EQ(title, QStringLiteral("Введите имя канала?"));
  EXPECT_EQ(prompt, QStringLiteral("Например: Россия 24"));
  EXPECT_TRUE(wraps);
  EXPECT_EQ(selected, QStringLiteral("preset"));
  // The list keeps the order in which the buttons were found, so OK must come before Cancel.
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
  EXPECT_TRUE(okIsDefault);
  EXPECT_TRUE(modal);
  // The Manhattan length adds the horizontal and vertical offsets: 5 and 3 pass the limit of 8, 5
  // and 4 do not.
  const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
  // The window frame is only known once the dialog shows, so it may shift by its width.
  EXPECT_LE((centre - screenCentre).manhattanLength(), 8);
}

}  // namespace
