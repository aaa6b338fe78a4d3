#include "channels/list/ValueListEditor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "channels/list/ChannelList.h"
#include "channels/list/ListNavigator.h"
#include "channels/list/ListViewport.h"

namespace {

constexpr int kTextInset = 2;
constexpr int kDragStepMs = 60;
constexpr int kWheelNotch = 120;
constexpr int kGripLeft = 3;
constexpr int kGripRight = 4;
// The least room right of a dragged column edge, enough to grab the edge again.
constexpr int kDraggedEdgeRoom = 8;

}  // namespace

struct TValueListEditor::State {
  ChannelList list;
  ListViewport view;
  ListNavigator navigator{list, view};
};

TValueListEditor::TValueListEditor(QWidget* parent)
    : QAbstractScrollArea(parent), state_(std::make_unique<State>()) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setTracking(true);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->installEventFilter(this);
  // The wheel turned anywhere in the window reaches the list while it has the focus.
  QCoreApplication::instance()->installEventFilter(this);
  viewport()->setMouseTracking(true);
  dragTimer_ = new QTimer(this);
  dragTimer_->setInterval(kDragStepMs);
  connect(dragTimer_, &QTimer::timeout, this,
          [this] { state_->navigator.DragStep(dragDirection_); });
  state_->list.SetOnChanged([this] { Sync(); });
  Sync();
}

TValueListEditor::~TValueListEditor() = default;

int TValueListEditor::RowCount() const { return state_->list.RowCount(); }

int TValueListEditor::Row() const { return state_->list.Row(); }

void TValueListEditor::SetRow(int row) { state_->navigator.MoveTo(row); }

QString TValueListEditor::Cells(int column, int row) const {
  return state_->list.Cells(column, row);
}

void TValueListEditor::SetCells(int column, int row, const QString& text) {
  state_->list.SetCells(column, row, text);
}

int TValueListEditor::InsertRow(const QString& name, const QString& address, bool append) {
  return state_->list.InsertRow(name, address, append);
}

void TValueListEditor::ReserveRows(int rows) { state_->list.Reserve(rows); }

void TValueListEditor::DeleteRow(int row) { state_->list.DeleteRow(row); }

int TValueListEditor::TopRow() const { return state_->view.TopRow(); }

void TValueListEditor::SetTitleCaptions(const QString& nameTitle, const QString& addressTitle) {
  state_->list.SetTitleCaptions(nameTitle, addressTitle);
}

int TValueListEditor::ColWidth(int column) const {
  return column == 0 || column == 1 ? colWidths_[static_cast<size_t>(column)] : 0;
}

void TValueListEditor::SetColWidth(int column, int width) {
  if (column != 0 && column != 1) return;
  colWidths_[static_cast<size_t>(column)] = std::max(width, 0);
  FitAddressColumn();
}

int TValueListEditor::DefaultRowHeight() const { return rowHeight_; }

void TValueListEditor::SetDefaultRowHeight(int height) {
  rowHeight_ = std::max(height, 1);
  Sync();
}

// Brings the view, the scroll bar and the screen up to date with the list.
void TValueListEditor::Sync() {
  const ChannelList& list = state_->list;
  ListViewport& view = state_->view;
  const int fullRows = std::max((viewport()->height() - RowPitch()) / RowPitch(), 0);
  view.SetFullyVisibleRows(fullRows, list.RowCount());
  if (list.Row() != lastRow_) {
    lastRow_ = list.Row();
    view.Follow(lastRow_, list.RowCount());
  }
  // A hidden list has no scroll bar or screen to keep up; showing it syncs them. This keeps
  // filling a large list at start-up linear and cheap.
  if (!isVisible()) return;
  QScrollBar* bar = verticalScrollBar();
  syncingScrollBar_ = true;
  bar->setRange(0, view.MaxTopRow(list.RowCount()) - 1);
  bar->setPageStep(std::max(view.FullyVisibleRows(), 1));
  bar->setValue(view.TopRow() - 1);
  syncingScrollBar_ = false;
  viewport()->update();
}

// The name column keeps its width; the address column takes the rest of the client width.
void TValueListEditor::FitAddressColumn() {
  colWidths_[1] = std::max(viewport()->width() - colWidths_[0] - 2, 0);
  viewport()->update();
}

void TValueListEditor::scrollContentsBy(int /*dx*/, int /*dy*/) {
  if (syncingScrollBar_) return;
  state_->view.ScrollTo(verticalScrollBar()->value() + 1, RowCount());
  viewport()->update();
}

void TValueListEditor::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  FitAddressColumn();
  Sync();
}

void TValueListEditor::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  FitAddressColumn();
  Sync();
}

void TValueListEditor::keyPressEvent(QKeyEvent* event) {
  if (state_->navigator.Key(event->key(), event->modifiers())) {
    event->accept();
    // Ctrl+Shift+Up and Down scroll the view alone, which the list does not report.
    Sync();
  } else {
    event->ignore();
  }
}

int TValueListEditor::RowAt(int y) const {
  if (y < 0) return -1;
  if (y < RowPitch()) return 0;
  return state_->view.TopRow() + (y - RowPitch()) / RowPitch();
}

int TValueListEditor::RowTop(int row) const {
  return RowPitch() * (1 + row - state_->view.TopRow());
}

int TValueListEditor::ColumnLeft(int column) const {
  int left = 0;
  for (int c = 0; c < column; ++c) left += colWidths_[static_cast<size_t>(c)] + 1;
  return left;
}

// The column whose right edge lies under the point in the title row, or -1. The grip
// reaches 3 pixels left and 4 right of the edge, never past the client area.
int TValueListEditor::ResizeGripAt(QPoint point) const {
  if (RowAt(point.y()) != 0) return -1;
  for (int column = 0; column < 2; ++column) {
    const int edge = ColumnLeft(column + 1) - 1;
    if (point.x() >= edge - kGripLeft && point.x() <= edge + kGripRight &&
        point.x() < viewport()->width()) {
      return column;
    }
  }
  return -1;
}

void TValueListEditor::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click does not move the cursor.
  if (doubleClick_.SecondPress(*event)) return;
  const QPoint point = event->position().toPoint();
  resizingColumn_ = ResizeGripAt(point);
  if (resizingColumn_ >= 0) {
    resizeGrabOffset_ = point.x() - (ColumnLeft(resizingColumn_ + 1) - 1);
    return;
  }
  const int row = RowAt(point.y());
  if (row < 1 || row > state_->list.LastRow() || point.x() >= ColumnsRight()) return;
  state_->navigator.Press(row);
  dragging_ = true;
}

void TValueListEditor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (resizingColumn_ >= 0) {
    const int edge = point.x() - resizeGrabOffset_;
    SetColWidth(resizingColumn_, std::min(edge - ColumnLeft(resizingColumn_),
                                          viewport()->width() - kDraggedEdgeRoom));
  } else if (dragging_ && event->buttons().testFlag(Qt::LeftButton)) {
    Drag(point.y());
  }
  const bool overGrip = resizingColumn_ >= 0 || (!dragging_ && ResizeGripAt(point) >= 0);
  viewport()->setCursor(overGrip ? Qt::SplitHCursor : Qt::ArrowCursor);
}

// Inside the wholly shown rows the cursor follows the pointer; past them it keeps moving
// one row per step towards the pointer, and the view with it.
void TValueListEditor::Drag(int y) {
  const int firstDataY = RowPitch();
  const int pastFullRowsY = firstDataY + state_->view.FullyVisibleRows() * RowPitch();
  dragDirection_ = y < firstDataY ? -1 : (y >= pastFullRowsY ? 1 : 0);
  if (dragDirection_ == 0) {
    dragTimer_->stop();
    state_->navigator.Press(RowAt(y));
  } else if (!dragTimer_->isActive()) {
    dragTimer_->start();
  }
}

void TValueListEditor::StopDrag() {
  dragging_ = false;
  dragTimer_->stop();
  resizingColumn_ = -1;
}

void TValueListEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StopDrag();
}

// The second press of a double click raises the event and leaves the cursor alone.
void TValueListEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) Fire(OnDblClick, this);
}

void TValueListEditor::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!hasFocus()) return;
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  if (notches != 0) state_->navigator.Wheel(-notches);
}

// The wheel goes to the control with the keyboard focus, wherever in the window the pointer
// is; over the list's own scroll bar it never scrolls the view by itself.
bool TValueListEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && WheelIsForTheList(watched)) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

bool TValueListEditor::WheelIsForTheList(const QObject* receiver) const {
  if (receiver == verticalScrollBar()) return true;
  const auto* widget = qobject_cast<const QWidget*>(receiver);
  return widget != nullptr && hasFocus() && widget->window() == window();
}

// The focus rectangle comes and goes with the focus.
void TValueListEditor::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TValueListEditor::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TValueListEditor::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const ChannelList& list = state_->list;
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int right = ColumnsRight();
  painter.fillRect(0, 0, width, height, colours.color(QPalette::Base));
  painter.fillRect(0, 0, right, RowPitch(), colours.color(QPalette::Button));

  const auto drawCells = [&](int row, int top, const QColor& text) {
    painter.setPen(text);
    for (int column = 0; column < 2; ++column) {
      const QRect cell(ColumnLeft(column), top, colWidths_[static_cast<size_t>(column)],
                       rowHeight_);
      painter.setClipRect(cell);
      painter.drawText(cell.adjusted(kTextInset, kTextInset, 0, 0),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, list.Cells(column, row));
      painter.setClipping(false);
    }
  };
  const auto drawColumnLines = [&](int top, int bottom) {
    for (int column = 1; column <= 2; ++column) {
      const int x = ColumnLeft(column) - 1;
      painter.drawLine(x, top, x, bottom);
    }
  };
  const QColor gridColour = colours.color(QPalette::Mid);

  drawCells(0, 0, colours.color(QPalette::ButtonText));
  painter.setPen(gridColour);
  drawColumnLines(0, RowPitch() - 1);

  const int lastRow = list.LastRow();
  for (int row = state_->view.TopRow(); row <= lastRow; ++row) {
    const int top = RowTop(row);
    if (top >= height) break;
    const bool current = row == list.Row();
    if (current)
      painter.fillRect(0, top, right - 1, rowHeight_, colours.color(QPalette::Highlight));
    drawCells(row, top, colours.color(current ? QPalette::HighlightedText : QPalette::Text));
    painter.setPen(gridColour);
    painter.drawLine(0, top + rowHeight_, right - 1, top + rowHeight_);
    drawColumnLines(top, top + rowHeight_);
    if (current && hasFocus()) {
      painter.setPen(QPen(colours.color(QPalette::HighlightedText), 1, Qt::DotLine));
      painter.drawRect(0, top, right - 2, rowHeight_ - 1);
    }
  }
}
