/*
 * Checks the geometry of the form's panel, list and two buttons for several text heights, then its
 * captions, colours, fonts and order of children. The layout cases force a text height and only
 * then create the window, so the result does not depend on the machine's fonts. The design layout
 * is used twice: as one of these cases and as the size expected when the real Tahoma font is
 * measured.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPushButton>
#include <memory>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "platform/forms/Panel.h"
#include "platform/forms/TextHeight.h"
#include "support/TestWindow.h"

namespace {

// One text height and the geometry it must lead to. Rectangles are x, y, width, height within the
// form, and the cases fill the fields by position, so their order matters.
struct Layout {
  int textHeight;
  QSize client;
  QRect panel, list, add, remove;
};

// GoogleTest finds this by argument type and prints the text height in place of the raw bytes of
// the struct.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.textHeight << " px text"; }

// The window is drawn for a 13 px text height; any other height scales every edge.
const Layout kDesign{
    13, {532, 523}, {8, 8, 515, 337}, {9, 360, 515, 125}, {367, 491, 75, 25}, {448, 491, 75, 25}};

class WindowLayoutTest : public testing::TestWithParam<Layout> {};

TEST_P(WindowLayoutTest, PlacesControlsForTheMeasuredTextHeight) {
  const Layout& expected = GetParam();
  // Has to come before the window, which takes its measures when it is created, and stays in force
  // until the window is gone.
  ScopedTextHeight textHeight(expected.textHeight);
  TestWindow window;
  TForm1& form = window.Form();

  EXPECT_EQ(form.size(), expected.client);
  EXPECT_EQ(form.Panel1->geometry(), expected.panel);
  EXPECT_EQ(form.ValueListEditor1->geometry(), expected.list);
  EXPECT_EQ(form.Button1->geometry(), expected.add);
  EXPECT_EQ(form.Button2->geometry(), expected.remove);
  // The list's rows and name column keep their design measures.
  EXPECT_EQ(form.ValueListEditor1->DefaultRowHeight(), 18);
  EXPECT_EQ(form.ValueListEditor1->ColWidth(0), 178);
}

// Edges are scaled and rounded, not widths. At 16 px the second button's left edge is 448 * 16 /
// 13 = 551 and its right edge 523 * 16 / 13 = 644, so it is 93 wide, while the first runs from 452
// to 544 and is 92 wide.
INSTANTIATE_TEST_SUITE_P(TextHeights, WindowLayoutTest,
                         testing::Values(kDesign,
                                         Layout{16,
                                                {655, 644},
                                                {10, 10, 634, 415},
                                                {11, 443, 634, 154},
                                                {452, 604, 92, 31},
                                                {551, 604, 93, 31}},
                                         Layout{11,
                                                {450, 443},
                                                {7, 7, 436, 285},
                                                {8, 305, 435, 105},
                                                {311, 415, 63, 22},
                                                {379, 415, 64, 22}}),
                         [](const testing::TestParamInfo<Layout>& info) {
                           // Test names must be unique and free of spaces and punctuation; the
                           // heights differ, so the number is enough.
                           return "TextHeight" + std::to_string(info.param.textHeight);
                         });

TEST(WindowSettingsTest, MatchTheDesign) {
  TestWindow window;
  TForm1& form = window.Form();

  EXPECT_EQ(form.Caption(), QStringLiteral("Form1"));
  // Qt sets this attribute when a window is given a position by move, so false means that none was
  // asked for.
  EXPECT_FALSE(form.testAttribute(Qt::WA_Moved)) << "the window system places the window";
  EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
  EXPECT_EQ(form.Panel1->Caption(), QStringLiteral("Panel1"));
  EXPECT_EQ(form.Panel1->palette().color(QPalette::Window), form.palette().color(QPalette::Button));
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Добавить"));
  EXPECT_EQ(form.Button2->text(), QStringLiteral("Удалить"));

  EXPECT_EQ(form.font().pixelSize(), 11);
  const QList<QWidget*> controls{form.Panel1, form.ValueListEditor1, form.Button1, form.Button2};
  for (const QWidget* control : controls) {
    EXPECT_EQ(control->font(), form.font()) << control->metaObject()->className();
  }
  // Qt lists children in the order they were created, which is also the default Tab order, so a
  // reordering in the form shows up here.
  EXPECT_EQ(form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly), controls) << "creation order";
}

TEST(WindowSettingsTest, UsesTahomaWhenTheSystemHasIt) {
  TestWindow window;
  TForm1& form = window.Form();
  // QFontInfo tells which font is really used, while QFont would just repeat the family that was
  // asked for.
  if (QFontInfo(form.font()).family() != QStringLiteral("Tahoma")) {
    GTEST_SKIP() << "no Tahoma on this machine";
  }
  EXPECT_EQ(TextHeight(form.font()), 13);
  EXPECT_EQ(form.size(), kDesign.client);
}

}  // namespace
