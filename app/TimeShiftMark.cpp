/*
 * Draws a line of text on a dark plate in a window of its own, sized and placed anew for each
 * text. ShowText does all the layout, and paintEvent only fills the plate and centres the stored
 * text.
 */
#include "app/TimeShiftMark.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/OverFullScreen.h"

namespace {

// Letters of a fortieth of the screen's height, on a dark plate off the screen's top right
// corner by one letter.
constexpr int kScreenHeightsPerLetter = 40;
const QColor kLetters{245, 245, 245};
const QColor kPlate{16, 16, 16};

}  // namespace

TimeShiftMark::TimeShiftMark(QWidget& window) : QWidget(nullptr, kOverFullScreen), window_(window) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TimeShiftMark::ShowText(const QString& text) {
  // The timer repeats the same text several times a second; without this return each would lay out
  // and raise the window again.
  if (text == text_ && isVisible() == !text.isEmpty()) return;
  text_ = text;
  if (text_.isEmpty()) {
    hide();
    return;
  }
  const QRect screen = window_.screen()->geometry();
  QFont letters = window_.font();
  letters.setPixelSize(std::max(screen.height() / kScreenHeightsPerLetter, 1));
  setFont(letters);
  const int margin = letters.pixelSize();
  const QSize size = fontMetrics().size(Qt::TextSingleLine, text_) + QSize(margin, margin / 2);
  // On a 1920x1080 screen at the origin the letters are 27 pixels. QRect's right edge is 1919, so
  // the 1 makes the plate end at 1893, exactly 27 pixels short of 1920.
  setGeometry(QRect(screen.topRight() + QPoint(1 - margin - size.width(), margin), size));
  // The native window must exist before it can be given a transient parent, and that is done
  // before it is shown.
  if (!windowHandle()) create();
  windowHandle()->setTransientParent(window_.windowHandle());
  show();
  raise();
  update();
}

void TimeShiftMark::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kPlate);
  painter.setPen(kLetters);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}
