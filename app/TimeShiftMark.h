#pragma once

#include <QWidget>

// The small mark at the top right of the full-screen picture that stays while the channel is
// paused, behind live or recording: "Пауза −03:25 ● Запись". A window of its own above the
// full-screen one, as the channel's banner is, since the picture may be drawn on a native
// window over the widgets.
class TimeShiftMark : public QWidget {
  Q_OBJECT

 public:
  // Over the full-screen window `window`, in its font.
  explicit TimeShiftMark(QWidget& window);

  // Shows `text` until another one comes; an empty text hides the mark.
  void ShowText(const QString& text);
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget& window_;
  QString text_;
};
