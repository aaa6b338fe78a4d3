/*
 * Paints a bevelled area with a caption and passes resizes and double clicks on to the program's
 * handlers. A double click arrives either as Qt's own event or as two presses that DoubleClick
 * pairs, and both routes end in OnDblClick.
 */
#include "platform/forms/Panel.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
  QPalette buttonFace = palette();
  // The automatic background fill paints with the Window role, so the button colour has to be
  // stored there.
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  qDrawShadePanel(&painter, rect(), palette(), /*sunken=*/false, /*lineWidth=*/1);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fire(OnResize, this);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && doubleClick_.SecondPress(*event)) Fire(OnDblClick, this);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Without this the first press would stay remembered, and a quick third press would fire
  // OnDblClick again.
  doubleClick_.Reset();
  if (event->button() == Qt::LeftButton) Fire(OnDblClick, this);
}

// Looks at direct children only. An embedded child of a hidden panel does not count, since
// isVisible also requires its ancestors to be shown.
bool TPanel::Covered() const {
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::any_of(children.begin(), children.end(),
                     [](const QWidget* child) { return child->isVisible(); });
}
