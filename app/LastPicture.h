#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TPanel;

// The picture of the channel left, held over the full-screen video area while the next one
// opens, so that a switch never shows the bare panel: it goes as soon as a picture of the next
// channel shows there, or a box opens over the window. Like the banner, a window of its own above
// the full-screen one, which keeps the controls of its design.
class LastPicture : public QWidget {
  Q_OBJECT

 public:
  explicit LastPicture(TPanel& panel);

  // Holds what the video area shows now, when a picture covers it, until a picture shows there
  // again; `nextShown` is told then, picture held or not.
  void Hold();
  // Lets it go now.
  void Release();
  // Whether it waits for the next picture.
  bool Holding() const { return holding_; }

 signals:
  void nextShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void WatchVideoWindow(QObject* child);
  void NextShown();

  TPanel& panel_;
  QImage picture_;
  QPointer<QWidget> videoWindow_;
  bool holding_ = false;
  // Where the picture is drawn on a surface of the screen, the video window is not painted.
  QTimer drawnBySurface_;
};
