/*
 * Photographs the shown form from the screen and looks for dark pixels where text belongs and for
 * none where the plain face belongs. Counting pixels instead of comparing with a stored picture
 * leaves room for differences in how fonts are drawn. The places to look at come from the
 * controls' own geometry, used directly as pixels of the shot.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTest>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "platform/forms/Panel.h"
#include "support/TestWindow.h"

namespace {

// QRect's bottom and right are the last row and column inside the area, hence the <=. The area has
// to lie within the image.
int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  return dark;
}

// A region around the centre of `rect`.
QRect Middle(const QRect& rect, int width, int height) {
  QRect middle(0, 0, width, height);
  middle.moveCenter(rect.center());
  return middle;
}

TEST(WindowScreenshotTest, ShowsVideoAreaCaptionListTitlesAndButtons) {
  TestWindow window;
  TForm1& form = window.Form();
  form.ValueListEditor1->InsertRow(QStringLiteral("Россия 24"),
                                   QStringLiteral("mms://live.example.com/tv"), true);
  form.ValueListEditor1->InsertRow(QStringLiteral("Культура"),
                                   QStringLiteral("mms://live.example.com/culture"), true);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(200);  // let the X server draw everything

  // The shot reads the screen, so this test runs alone: another test's window could cover it.
  const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
  // Saved before the checks, so the picture is there to look at when one of them fails.
  shot.save(QStringLiteral(EFIR_TEST_BINARY_DIR "/efir-window.png"));

  // An ASSERT, because at any other size, such as on a scaled screen, the form's coordinates would
  // point at the wrong pixels.
  ASSERT_EQ(shot.size(), QSize(532, 523));
  const QColor face = form.palette().color(QPalette::Button);

  const QRect video = form.Panel1->geometry();
  EXPECT_GE(DarkPixels(shot, Middle(video, 60, 20)), 20) << "\"Panel1\" in the middle";
  // Covers x 28 to 127 and y 28 to 87, well away from the caption in the panel's centre.
  const QRect videoCorner(video.left() + 20, video.top() + 20, 100, 60);
  EXPECT_EQ(DarkPixels(shot, videoCorner), 0) << "nothing else in the video area";
  EXPECT_EQ(shot.pixelColor(videoCorner.center()), face);

  const QRect list = form.ValueListEditor1->geometry();
  const int nameWidth = form.ValueListEditor1->ColWidth(0);
  // The insets keep the cell borders out of the count: 3 px above and 14 px of height stay inside
  // a row of 18.
  const QRect nameTitle(list.left() + 4, list.top() + 3, nameWidth - 8, 14);
  const QRect addressTitle(list.left() + nameWidth + 4, list.top() + 3, 200, 14);
  EXPECT_GE(DarkPixels(shot, nameTitle), 20) << "the name column's title";
  EXPECT_GE(DarkPixels(shot, addressTitle), 20) << "the address column's title";

  for (const TButton* button : {form.Button1, form.Button2}) {
    EXPECT_GE(DarkPixels(shot, Middle(button->geometry(), 50, 12)), 20)
        << button->text().toStdString();
  }
  // Lies below the list, which ends at y 485, and left of the first button at x 367, so only the
  // form's own face is in it.
  const QRect gapLeftOfButtons(list.left(), form.Button1->y() + 5, 200, 15);
  EXPECT_EQ(DarkPixels(shot, gapLeftOfButtons), 0) << "plain window face beside the buttons";
}

}  // namespace
