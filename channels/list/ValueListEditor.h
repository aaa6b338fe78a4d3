#pragma once

// The two-column name/value list control, standing in for the framework's list editor. It is
// ours rather than a QTableView because the channel list's rules for blank rows, the cursor,
// keys and mouse differ from a stock view's at every turn; those rules live beside it
// (ChannelList, ListNavigator, ListViewport), and this widget paints the visible rows and
// feeds them the user's input.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>

#include "platform/forms/DoubleClick.h"
#include "platform/forms/Handlers.h"

class QTimer;

class TValueListEditor : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TValueListEditor(QWidget* parent);
  ~TValueListEditor() override;

  // The list as the program sees it (row 0 is the title row).
  int RowCount() const;
  int Row() const;
  // Moves the cursor as the user's keys do: leaving a blank row deletes it, and the view
  // follows.
  void SetRow(int row);
  QString Cells(int column, int row) const;
  void SetCells(int column, int row, const QString& text);
  int InsertRow(const QString& name, const QString& address, bool append);
  // Room for `rows` more rows, for a long run of InsertRow.
  void ReserveRows(int rows);
  void DeleteRow(int row);  // throws EGridException("Grid index out of range")

  // The first visible data row.
  int TopRow() const;

  void SetTitleCaptions(const QString& nameTitle, const QString& addressTitle);
  int ColWidth(int column) const;
  void SetColWidth(int column, int width);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);

  TNotifyEvent OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct State;

  void Sync();
  void FitAddressColumn();
  void Drag(int y);
  void StopDrag();
  int RowPitch() const { return rowHeight_ + 1; }
  int RowAt(int y) const;
  int RowTop(int row) const;
  int ColumnLeft(int column) const;
  int ColumnsRight() const { return ColumnLeft(2); }
  int ResizeGripAt(QPoint point) const;
  bool WheelIsForTheList(const QObject* receiver) const;

  std::unique_ptr<State> state_;
  std::array<int, 2> colWidths_{64, 64};
  int rowHeight_ = 18;
  int wheelRemainder_ = 0;
  int lastRow_ = 1;
  bool syncingScrollBar_ = false;
  bool dragging_ = false;
  int dragDirection_ = 0;
  QTimer* dragTimer_ = nullptr;
  int resizingColumn_ = -1;
  int resizeGrabOffset_ = 0;
  DoubleClick doubleClick_;
};
