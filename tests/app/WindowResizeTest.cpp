/*
 * Shows the form, changes its size by 100 px both ways and checks how the controls follow. The
 * panel takes up the whole change, the list changes its width and moves down or up at an unchanged
 * height of 125, and the buttons keep their size and distance to the lower right corner.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "platform/forms/Panel.h"
#include "support/TestWindow.h"

namespace {

// The rectangles are final positions, not differences. With a growth of 100 the panel goes from
// 515 by 337 to 615 by 437.
struct Resize {
  const char* label;
  int growth;  // in both directions
  QRect panel, list, add, remove;
};

void PrintTo(const Resize& c, std::ostream* os) { *os << c.label; }

class WindowResizeTest : public testing::TestWithParam<Resize> {};

TEST_P(WindowResizeTest, VideoAreaStretchesListWidensButtonsFollowTheCorner) {
  const Resize& c = GetParam();
  TestWindow window;
  TForm1& form = window.Form();
  form.show();
  // The size is read and changed only after the window is on the screen, so that showing it cannot
  // interfere with the new size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const QSize target = form.size() + QSize(c.growth, c.growth);
  form.resize(target);
  // The controls are moved in answer to the resize, which may arrive later. The panel's size
  // serves as the sign that this has happened, and the other positions are compared after it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Panel1->size() == c.panel.size(); }, 2000));

  EXPECT_EQ(form.size(), target);
  EXPECT_EQ(form.Panel1->geometry(), c.panel);
  EXPECT_EQ(form.ValueListEditor1->geometry(), c.list);
  EXPECT_EQ(form.Button1->geometry(), c.add);
  EXPECT_EQ(form.Button2->geometry(), c.remove);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResizeTest,
                         testing::Values(Resize{"Enlarge",
                                                100,
                                                {8, 8, 615, 437},
                                                {9, 460, 615, 125},
                                                {467, 591, 75, 25},
                                                {548, 591, 75, 25}},
                                         Resize{"Shrink",
                                                -100,
                                                {8, 8, 415, 237},
                                                {9, 260, 415, 125},
                                                {267, 391, 75, 25},
                                                {348, 391, 75, 25}}),
                         [](const testing::TestParamInfo<Resize>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
