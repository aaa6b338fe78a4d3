#pragma once

// The two-column name/value list control, standing in for the framework's list editor. It is
// ours rather than a QTableView because the channel list's rules for blank rows, the cursor,
// keys and mouse differ from a stock view's at every turn; those rules live in
// channels/list, and this widget paints the visible rows and feeds it the user's input.

#include <QAbstractScrollArea>
#include <QString>
#include <memory>

#include "platform/forms/Handlers.h"

class ChannelList;

class TValueListEditor : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TValueListEditor(QWidget* parent);
  ~TValueListEditor() override;

  // The list as the program sees it (row 0 is the title row).
  int RowCount() const;
  int Row() const;
  QString Cells(int column, int row) const;
  void SetCells(int column, int row, const QString& text);
  int InsertRow(const QString& name, const QString& address, bool append);
  void DeleteRow(int row);  // throws EGridException("Grid index out of range")

  // The first visible data row.
  int TopRow() const;

  void SetTitleCaptions(const QString& nameTitle, const QString& addressTitle);
  int ColWidth(int column) const;
  void SetColWidth(int column, int width);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);

  // The model behind the control, for tests and benchmarks.
  const ChannelList& Model() const;

  TNotifyEvent OnDblClick;
};
