#include "app/ChannelBanner.h"

#include <QBitmap>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kShownFor = 3s;
// The letters are a twentieth of the screen's height, the outline an eighth of the letters, and
// the banner stands off the screen's corner by half their height.
constexpr int kScreenHeightsPerLetter = 20;
constexpr qreal kOutlinePerLetter = 1.0 / 8;
constexpr qreal kMarginPerLetter = 0.5;

const QColor kLetters{245, 245, 245};
const QColor kOutline{16, 16, 16};

}  // namespace

ChannelBanner::ChannelBanner(QWidget& window)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput),
      window_(window) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  shown_.setSingleShot(true);
  shown_.setInterval(kShownFor);
  connect(&shown_, &QTimer::timeout, this, &QWidget::hide);
}

void ChannelBanner::ShowText(const QString& text) {
  text_ = text;
  Layout();
  if (!windowHandle()) create();
  windowHandle()->setTransientParent(window_.windowHandle());
  show();
  raise();
  update();
  if (!kept_) shown_.start();
}

void ChannelBanner::KeepShown(bool kept) {
  kept_ = kept;
  if (kept) {
    shown_.stop();
  } else if (isVisible()) {
    shown_.start();
  }
}

// The letters' outline at the screen's size, and the window shaped to it, so that the picture
// shows between the letters without any blending of windows.
void ChannelBanner::Layout() {
  const QRect screen = window_.screen()->geometry();
  QFont font = window_.font();
  font.setPixelSize(std::max(screen.height() / kScreenHeightsPerLetter, 1));
  outline_ = font.pixelSize() * kOutlinePerLetter;
  const qreal margin = font.pixelSize() * kMarginPerLetter;

  QPainterPath letters;
  letters.addText(0, 0, font, text_);
  const QRectF inked = letters.boundingRect().adjusted(-outline_, -outline_, outline_, outline_);
  letters_ = letters.translated(-inked.topLeft());
  setGeometry(QRect(screen.topLeft() + QPoint(qRound(margin), qRound(margin)),
                    inked.size().toSize() + QSize(1, 1)));

  QBitmap shape(size());
  shape.fill(Qt::color0);
  QPainter painter(&shape);
  painter.setPen(QPen(Qt::color1, 2 * outline_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::color1);
  painter.drawPath(letters_);
  painter.end();
  setMask(shape);
}

void ChannelBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kOutline);
  painter.setPen(QPen(kOutline, 2 * outline_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(kLetters);
  painter.drawPath(letters_);
  painter.setPen(Qt::NoPen);
  painter.drawPath(letters_);
}
