// Watching a channel full screen.

#include "app/FullScreenView.h"

#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWindow>
#include <chrono>

#include "app/TForm1.h"

namespace {

using namespace std::chrono_literals;

// The pointer hides once it has rested this long over the full-screen picture.
constexpr auto kPointerRest = 2s;

}  // namespace

void TForm1::Panel1DblClick(TObject* /*Sender*/) {
  if (fullScreen_->Active()) {
    fullScreen_->Leave();
  } else if (Panel1->Covered()) {
    // Only a picture goes full screen: the bare panel stays as it is.
    fullScreen_->Enter();
  }
}

FullScreenView::FullScreenView(TForm1& form)
    : form_(form), escape_(new QShortcut(Qt::Key_Escape, &form)), remote_(form) {
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, &FullScreenView::Leave);
  pointerRest_.setSingleShot(true);
  pointerRest_.setInterval(kPointerRest);
  connect(&pointerRest_, &QTimer::timeout, this, [this] { form_.setCursor(Qt::BlankCursor); });
  form_.Panel1->installEventFilter(this);
}

void FullScreenView::Enter() {
  if (active_) return;
  wasMaximized_ = form_.isMaximized();
  windowGeometry_ = wasMaximized_ ? form_.normalGeometry() : form_.geometry();
  panelGeometry_ = form_.Panel1->geometry();
  focus_ = form_.focusWidget();
  active_ = true;
  ShowControls(false);
  form_.showFullScreen();
  FillWindowWithPanel();
  escape_->setEnabled(true);
  // Every move of the pointer over the window, whichever control is under it.
  if (QWindow* window = form_.windowHandle()) window->installEventFilter(this);
  pointerRest_.start();
  remote_.Start();
}

void FullScreenView::Leave() {
  if (!active_) return;
  active_ = false;
  escape_->setEnabled(false);
  remote_.Stop();
  pointerRest_.stop();
  if (QWindow* window = form_.windowHandle()) window->removeEventFilter(this);
  form_.unsetCursor();
  if (wasMaximized_) {
    form_.showMaximized();
  } else {
    form_.showNormal();
    form_.setGeometry(windowGeometry_);
  }
  form_.Panel1->setGeometry(panelGeometry_);
  ShowControls(true);
  if (focus_) focus_->setFocus();
}

void FullScreenView::ShowControls(bool shown) {
  form_.ValueListEditor1->setVisible(shown);
  form_.Button1->setVisible(shown);
  form_.Button2->setVisible(shown);
}

void FullScreenView::FillWindowWithPanel() {
  if (form_.Panel1->geometry() != form_.rect()) form_.Panel1->setGeometry(form_.rect());
}

bool FullScreenView::eventFilter(QObject* watched, QEvent* event) {
  if (!active_) return false;
  // The window's anchors place the panel after each change of the window's size.
  if (watched == form_.Panel1 && event->type() == QEvent::Resize) FillWindowWithPanel();
  if (event->type() == QEvent::MouseMove) PointerMoved();
  return false;
}

void FullScreenView::PointerMoved() {
  form_.unsetCursor();
  pointerRest_.start();
}
