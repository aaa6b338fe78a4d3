#pragma once

#include <QString>

// The application's title: the executable's file name without its folder and without
// everything from its first ".", every letter after the first in lower case.
QString ApplicationTitle(const QString& executablePath);
// ApplicationTitle of the running executable.
QString ApplicationTitle();

// The error box's text: the message, with "." appended when it is not empty and its last
// character's code is above that of ".".
QString ErrorBoxText(const QString& message);

// The framework's error box: modal, the stop icon, one OK button, titled with the
// application's title; the program's other windows take no input while it shows.
void ShowException(const QString& message);
