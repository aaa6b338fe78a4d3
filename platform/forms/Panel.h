#pragma once

#include <QString>
#include <QWidget>

#include "platform/forms/DoubleClick.h"
#include "platform/forms/Handlers.h"

// The framework's panel: a plain area that shows its caption centred while nothing covers
// it, with a raised bevel one pixel wide.
class TPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TPanel(QWidget* parent);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The panel as an owner for other windows; child widgets of it are its child windows.
  QWidget* Handle() { return this; }
  QRect ClientRect() const { return rect(); }
  // Whether one of its child windows shows over it.
  bool Covered() const;

  TNotifyEvent OnResize;
  TNotifyEvent OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  DoubleClick doubleClick_;
};
