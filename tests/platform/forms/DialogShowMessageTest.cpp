/*
 * Checks the plain message box: its title, text, missing icon and single button, and that both
 * Enter and Esc close it.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/forms/Dialogs.h"
#include "platform/forms/ErrorBox.h"
#include "support/DialogWatcher.h"

namespace {

TEST(DialogShowMessageTest, ShowsTextUnderApplicationTitleWithOneOkAndNoIcon) {
  DialogWatcher watcher;
  QStringList buttons;
  watcher.AnswerWith([&](QWidget* box) {
    // Captions are gathered before the key press, while the box and its buttons are still there.
    for (const QPushButton* button : box->findChildren<QPushButton*>()) buttons << button->text();
    QTest::keyClick(box, Qt::Key_Return);
  });

  ShowMessage(QStringLiteral("Ошибка подключения."));

  // Stops here if no box was seen, since front() needs an entry.
  ASSERT_EQ(watcher.Dialogs().size(), 1);
  const DialogWatcher::Seen& seen = watcher.Dialogs().front();
  EXPECT_EQ(seen.title, ApplicationTitle());
  EXPECT_EQ(seen.texts, QStringList{QStringLiteral("Ошибка подключения.")});
  EXPECT_FALSE(seen.hadIcon);
  EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

TEST(DialogShowMessageTest, EscClosesIt) {
  DialogWatcher watcher;  // dismisses with Esc
  ShowMessage(QStringLiteral("text"));
  EXPECT_EQ(watcher.Dialogs().size(), 1);
}

}  // namespace
