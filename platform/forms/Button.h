#pragma once

#include <QPushButton>

#include "platform/forms/Handlers.h"

// The framework's push button: calls OnClick when clicked.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent);

  TNotifyEvent OnClick;
};
