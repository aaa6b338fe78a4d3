/*
 * Shows the user one fixed error text in a message box.
 */
#include "app/ConnectionFailed.h"

#include "platform/forms/Dialogs.h"

void SayConnectionFailed() { ShowMessage(QStringLiteral("Ошибка подключения.")); }
