#pragma once

#include <QPainterPath>
#include <QTimer>
#include <QWidget>

// A line of text over the full-screen picture, at its top left, large enough to read from across
// the room: light letters with a dark outline and nothing around them. A window of its own above
// the full-screen one, since the picture may be drawn on a native window over the widgets; it is
// no child of that window, whose controls stay the four of its design.
class ChannelBanner : public QWidget {
  Q_OBJECT

 public:
  // Over the full-screen window `window`, in its font.
  explicit ChannelBanner(QWidget& window);

  // Shows the text for a few seconds, in place of any text shown before.
  void ShowText(const QString& text);
  // While kept, the text shown stays; afterwards it goes a few seconds later.
  void KeepShown(bool kept);
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Layout();

  QWidget& window_;
  QString text_;
  QPainterPath letters_;
  qreal outline_ = 0;
  QTimer shown_;
  bool kept_ = false;
};
