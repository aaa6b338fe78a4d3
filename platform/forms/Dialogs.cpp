/*
 * Builds two modal boxes as local objects owned by the active window and runs each in an event
 * loop of its own until it is answered. Both take the design's font before anything is measured,
 * have their texts cut to the window system's limits, and are centred just before they are shown.
 */
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/forms/ErrorBox.h"
#include "platform/forms/WindowFont.h"
#include "platform/forms/WindowSystemText.h"

namespace {

// The prompt wraps at about this many characters, so the dialog grows with its font.
constexpr int kPromptColumns = 45;

// With no active window, as during start-up, the primary screen serves.
QScreen* CurrentScreen() {
  const QWidget* active = QApplication::activeWindow();
  return active != nullptr ? active->screen() : QGuiApplication::primaryScreen();
}

// The size has to be settled first, since the centre is worked out from the frame's width and
// height.
void CentreOnScreen(QWidget* dialog) {
  dialog->adjustSize();
  QRect frame = dialog->frameGeometry();
  frame.moveCenter(CurrentScreen()->geometry().center());
  dialog->move(frame.topLeft());
}

}  // namespace

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
  QDialog dialog(QApplication::activeWindow());
  UseWindowFont(dialog);
  dialog.setWindowTitle(CutToLength(caption, kMaxCaptionLength));

  auto* edit = new QLineEdit(&dialog);
  edit->setMaxLength(static_cast<int>(kMaxEditLength));
  edit->setText(CutToLength(defaultText, kMaxEditLength));
  edit->selectAll();

  auto* label = new QLabel(CutToLength(prompt, kMaxLabelLength), &dialog);
  label->setWordWrap(true);
  // Wrapped text has no single natural width; fixing one lets the layout derive the height. An
  // average character of 6 pixels gives 6 * 45 = 270.
  label->setFixedWidth(label->fontMetrics().averageCharWidth() * kPromptColumns);
  label->setBuddy(edit);

  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // Esc reaches QDialog::reject through the dialog's own key handling.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addLayout(buttons);
  // Holds the dialog at the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  CentreOnScreen(&dialog);
  edit->setFocus();
  // Any way out other than OK returns the caller's whole default, not the possibly shortened copy
  // in the edit box.
  return dialog.exec() == QDialog::Accepted ? edit->text() : defaultText;
}

void ShowMessage(const QString& text) {
  QMessageBox box(QApplication::activeWindow());
  UseWindowFont(box);
  box.setWindowTitle(ApplicationTitle());
  box.setText(CutToLength(text, kMaxLabelLength));
  box.setIcon(QMessageBox::NoIcon);
  // The only button, so Esc and the close button answer it too.
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  CentreOnScreen(&box);
  box.exec();
}
