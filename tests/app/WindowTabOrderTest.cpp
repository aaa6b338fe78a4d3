/*
 * Walks the keyboard focus with Tab and Shift+Tab and compares the stops with the expected round
 * of list and buttons, the panel never being one of them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "platform/forms/Panel.h"
#include "support/TestWindow.h"

namespace {

QList<QWidget*> FocusAfterTabs(Qt::KeyboardModifiers modifiers) {
  QList<QWidget*> order;
  for (int i = 0; i < 3; ++i) {
    // Each key goes to the control that the one before it reached, so the steps form a walk.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    order << QApplication::focusWidget();
  }
  return order;
}

TEST(WindowTabOrderTest, TabWalksListAndButtonsAndSkipsTheVideoArea) {
  TestWindow window;
  TForm1& form = window.Form();
  form.show();
  form.activateWindow();
  // Without an active window there is no focus widget to send keys to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.ValueListEditor1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form.ValueListEditor1);

  EXPECT_EQ(FocusAfterTabs(Qt::NoModifier),
            (QList<QWidget*>{form.Button1, form.Button2, form.ValueListEditor1}));
  // Three steps have led back to the list, so the backward walk starts from the same place.
  EXPECT_EQ(FocusAfterTabs(Qt::ShiftModifier),
            (QList<QWidget*>{form.Button2, form.Button1, form.ValueListEditor1}));
}

}  // namespace
