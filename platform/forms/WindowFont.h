#pragma once

#include <QFont>

class QWidget;

// The design's font for the window and all its controls: Tahoma 8 pt, a height of 11 pixels
// at 96 dots per inch, scaled to `dotsPerInch`.
QFont WindowFont(int dotsPerInch);

// Gives a window of the program's own, a dialog or a box, the design's font for its screen; its
// controls take it over from it.
void UseWindowFont(QWidget& window);
