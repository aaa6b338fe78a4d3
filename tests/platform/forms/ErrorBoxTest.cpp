/*
 * Checks the error box and the two text rules behind it: how a program path becomes a title and
 * when a message gets a closing dot. Both rules are tested as plain functions from tables, and the
 * last test opens the real box to see them applied together.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "platform/forms/ErrorBox.h"
#include "support/DialogWatcher.h"

namespace {

struct TitleCase {
  const char* path;
  const char* title;
};

class ApplicationTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, IsFileNameUpToFirstDotWithLaterLettersInLowerCase) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().path)),
            QString::fromUtf8(GetParam().title));
}

// The folder part goes first, then everything from the first dot, then letters after the first are
// lowered: "/opt/EFIR.EXE" gives "EFIR" and then "Efir", while "eFiR" keeps its small "e". In
// ".hidden" the dot comes first, so nothing is left. A first character made of two UTF-16 units
// counts as one.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitleTest,
    testing::Values(TitleCase{"/work/main/build/efir", "efir"}, TitleCase{"/opt/EFIR.EXE", "Efir"},
                    TitleCase{"/opt/eFiR", "efir"}, TitleCase{"/opt/Player.tar.gz", "Player"},
                    TitleCase{"/a.b/c.d/prog", "prog"},  // dots in folders do not count
                    TitleCase{"/opt/.hidden", ""}, TitleCase{"/opt/ПЛЕЕР.bin", "Плеер"},
                    TitleCase{"/opt/9LIVES", "9lives"},
                    TitleCase{"/opt/\xF0\x9D\x90\x80X", "\xF0\x9D\x90\x80x"},  // astral first
                    TitleCase{"", ""}));

TEST(ApplicationTitleTest, OfTheRunningProgramIsItsFileName) {
  // Holds only while the test executable itself is named forms_offscreen.
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("forms_offscreen"));
}

struct TextCase {
  const char* message;
  const char* text;
};

class ErrorBoxTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AppendsDotAfterCharactersAboveDot) {
  EXPECT_EQ(ErrorBoxText(QString::fromUtf8(GetParam().message)),
            QString::fromUtf8(GetParam().text));
}

// The last character's code decides, not whether it is punctuation. The dot is 46, so "/" (47),
// "7" (55), "?" (63) and Cyrillic letters get one added, while "-" (45), ")" (41) and "!" (33) do
// not. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    testing::Values(TextCase{"", ""},
                    TextCase{"Unable to write to /x/config.ini",
                             "Unable to write to /x/config.ini."},
                    TextCase{"Ends in 7", "Ends in 7."}, TextCase{"Why?", "Why?."},
                    TextCase{"Slash/", "Slash/."},  // "/" is just above "."
                    TextCase{"Done.", "Done."}, TextCase{"Stop!", "Stop!"}, TextCase{"(x)", "(x)"},
                    TextCase{"a-", "a-"},  // "-" is just below "."
                    TextCase{"space ", "space "}, TextCase{"Ошибка", "Ошибка."}));

TEST(ErrorBoxShowExceptionTest, IsModalStopBoxWithOneOkUnderApplicationTitle) {
  DialogWatcher watcher;
  // The starting icon and modality differ from the expected ones, so a callback that never ran
  // would fail the test.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
  watcher.AnswerWith([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    icon = box->icon();
    modality = box->windowModality();
    for (const QPushButton* button : box->findChildren<QPushButton*>()) buttons << button->text();
    // Clicking OK closes the box, so its properties are read before this.
    box->button(QMessageBox::Ok)->click();
  });

  ShowException(QStringLiteral("Unable to write to /x/config.ini"));

  ASSERT_EQ(watcher.Dialogs().size(), 1);
  const DialogWatcher::Seen& seen = watcher.Dialogs().front();
  EXPECT_EQ(seen.title, QStringLiteral("forms_offscreen"));
  EXPECT_TRUE(seen.texts.contains(QStringLiteral("Unable to write to /x/config.ini.")));
  EXPECT_TRUE(seen.hadIcon);
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

}  // namespace
