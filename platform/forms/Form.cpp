#include "platform/forms/Form.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "platform/forms/BusyScope.h"
#include "platform/forms/DisplayLoss.h"
#include "platform/forms/WindowSystemText.h"

TForm::TForm(QWidget* parent) : QWidget(parent) {}

QString TForm::Caption() const { return caption_; }

void TForm::SetCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(CutToLength(caption, kMaxCaptionLength));
}

void TForm::DoCreate() { Fire(OnCreate, this); }

void TForm::showEvent(QShowEvent* event) {
  // A spontaneous show is the window system restoring a window that was already shown.
  if (!event->spontaneous()) Fire(OnShow, this);
  QWidget::showEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
  // A lost display ends the program even inside a wait, which leaves the list as it was: the
  // close handler runs there and then.
  if (BusyScope::Active() && !DisplayLoss::Lost()) {
    BusyScope::DeferClose(this);
    event->ignore();
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  const bool finished = !OnClose || RunHandler([&] { OnClose(this, action); });
  if (finished && action != TCloseAction::caNone) {
    event->accept();
    emit closed();
  } else {
    event->ignore();
  }
}

bool TForm::event(QEvent* event) {
  const int type = event->type();
  // Types from WM_APP to MaxUser count as handled even when OnAppMessage is unassigned.
  if (type < WM_APP || type > QEvent::MaxUser) return QWidget::event(event);
  if (OnAppMessage) RunHandler([&] { OnAppMessage(type); });
  return true;
}
