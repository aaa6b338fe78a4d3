/*
 * Forwards Qt's clicked signal to OnClick, which may be unassigned.
 */
#include "platform/forms/Button.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick, this); });
}
