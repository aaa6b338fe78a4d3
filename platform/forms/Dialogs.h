#pragma once

#include <QString>

// The framework's input dialog: modal, centred on the screen, titled with the caption, the
// prompt as a word-wrapped label over a one-line edit box that holds the default, fully
// selected, with "OK" (Enter) and "Cancel" (Esc). The edit text on OK, the default otherwise.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// The framework's message box: the text with one "OK" button and no icon, titled with the
// application's title.
void ShowMessage(const QString& text);
