#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "app/TvRemote.h"

class QShortcut;
class TForm1;

// The window's full-screen view of the video area: the window fills the screen, the video area
// fills the window, the list and the buttons are hidden, and the pointer hides while it rests.
// Meanwhile the keys and the wheel are a TV remote's. Leaving it puts the window back as it was:
// its place and size, its maximised state, the control that had the focus; the list's cursor is
// on the channel that plays.
class FullScreenView : public QObject {
  Q_OBJECT

 public:
  explicit FullScreenView(TForm1& form);

  bool Active() const { return active_; }
  // Its TV remote's keys.
  TvRemote& Remote() { return remote_; }
  void Enter();
  void Leave();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowControls(bool shown);
  void FillWindowWithPanel();
  void PointerMoved();

  TForm1& form_;
  QShortcut* escape_;
  QTimer pointerRest_;
  bool active_ = false;
  bool wasMaximized_ = false;
  QRect windowGeometry_;
  QRect panelGeometry_;
  QPointer<QWidget> focus_;
  TvRemote remote_;
};
