/*
 * Checks a panel from the outside, by the sizes its resize callback reports and by the pixels of
 * an image grabbed from it. The first test puts the panel in a shown window, while the second
 * grabs a panel that has no parent and is never shown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/forms/Panel.h"

namespace {

// QRect's bottom() and right() are the last row and column inside the area, hence <=. The area
// must lie within the image.
bool HasDarkPixel(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 100) return true;
    }
  }
  return false;
}

TEST(PanelTest, FiresOnResizeOnEverySizeChange) {
  QWidget window;
  TPanel panel(&window);
  QList<QSize> sizes;
  panel.OnResize = [&](TObject* sender) {
    EXPECT_EQ(sender, &panel);
    sizes << panel.ClientRect().size();
  };
  // Qt holds back the resize events of a hidden widget until it is shown.
  window.show();
  panel.resize(200, 100);
  panel.resize(200, 100);
  panel.resize(150, 120);
  // Showing the window may already have recorded a size, so just the last two entries are
  // compared.
  EXPECT_EQ(sizes.mid(sizes.size() - 2), (QList<QSize>{{200, 100}, {150, 120}}));
}

TEST(PanelTest, DrawsCaptionCentredInsideRaisedBevel) {
  TPanel panel(nullptr);
  panel.resize(200, 100);
  panel.SetCaption(QStringLiteral("Panel1"));
  const QImage image = panel.grab().toImage();
  const QColor face = panel.palette().color(QPalette::Button);

  // The area is centred on (100, 50), the middle of the 200 x 100 panel.
  EXPECT_TRUE(HasDarkPixel(image, QRect(80, 42, 40, 16))) << "caption in the centre";
  EXPECT_FALSE(HasDarkPixel(image, QRect(10, 10, 40, 16))) << "nothing but the face elsewhere";
  EXPECT_EQ(image.pixelColor(20, 20), face);
  // Raised: light on the top and left edges, dark on the bottom and right edges.
  EXPECT_GT(qGray(image.pixel(100, 0)), qGray(face.rgb()));
  EXPECT_GT(qGray(image.pixel(0, 50)), qGray(face.rgb()));
  EXPECT_LT(qGray(image.pixel(100, 99)), qGray(face.rgb()));
  EXPECT_LT(qGray(image.pixel(199, 50)), qGray(face.rgb()));
  // One pixel wide.
  EXPECT_EQ(image.pixelColor(100, 1), face);
  EXPECT_EQ(image.pixelColor(198, 50), face);
}

}  // namespace
