#include "app/ChannelBanner.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <chrono>

#include "app/OverFullScreen.h"

namespace {

using namespace std::chrono_literals;

// The letters are a twentieth of the screen's height, the outline an eighth of the letters, and
// the banner stands off the screen's corner by half their height.
constexpr int kScreenHeightsPerLetter = 20;
constexpr qreal kOutlinePerLetter = 1.0 / 8;
constexpr qreal kMarginPerLetter = 0.5;
// A bar is ten letters long; its track a tenth of a letter high, its filled part a third.
constexpr qreal kBarLettersLong = 10;
constexpr qreal kTrackPerLetter = 0.1;
constexpr qreal kFilledPerLetter = 1.0 / 3;

// The line cut at spaces into parts no wider than `width`; a word wider than that stands alone.
QStringList Wrapped(const QString& line, const QFontMetricsF& metrics, qreal width) {
  QStringList parts;
  QString part;
  for (const QString& word : line.split(u' ')) {
    const QString longer = part.isEmpty() ? word : part + u' ' + word;
    if (!part.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      parts.append(part);
      part = word;
    } else {
      part = longer;
    }
  }
  parts.append(part);
  return parts;
}

const QColor kLetters{245, 245, 245};
const QColor kOutline{16, 16, 16};

}  // namespace

ChannelBanner::ChannelBanner(QWidget& window) : QWidget(nullptr, kOverFullScreen), window_(window) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  shown_.setSingleShot(true);
  connect(&shown_, &QTimer::timeout, this, &QWidget::hide);
}

void ChannelBanner::ShowText(const QString& text, std::optional<BannerBar> bar,
                             std::chrono::milliseconds shownFor) {
  text_ = text;
  bar_ = bar;
  shown_.setInterval(shownFor);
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

  const QPainterPath letters = Letters(font, screen.width() - 2 * margin);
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

// The lines one under another, from the first line's baseline at 0, and the bar.
QPainterPath ChannelBanner::Letters(const QFont& font, qreal width) const {
  const QFontMetricsF metrics(font);
  const qreal letter = font.pixelSize();
  QPainterPath letters;
  qreal baseline = 0;
  const QStringList lines = text_.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    for (const QString& part : Wrapped(lines[i], metrics, width)) {
      letters.addText(0, baseline, font, part);
      baseline += metrics.lineSpacing();
    }
    if (!bar_ || bar_->afterLine != i) continue;
    const qreal top = baseline - metrics.ascent();
    const qreal length = letter * kBarLettersLong;
    // The track and its filled part as one shape, not two that cancel where they overlap.
    QPainterPath barShape;
    barShape.setFillRule(Qt::WindingFill);
    barShape.addRect(QRectF(0, top + (letter * kFilledPerLetter - letter * kTrackPerLetter) / 2,
                            length, letter * kTrackPerLetter));
    barShape.addRect(
        QRectF(0, top, length * std::clamp(bar_->filled, 0.0, 1.0), letter * kFilledPerLetter));
    letters.addPath(barShape.simplified());
    baseline += letter * kFilledPerLetter + 2 * outline_;
  }
  return letters;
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
