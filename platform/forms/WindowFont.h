#pragma once

#include <QFont>

// The design's font for the window and all its controls: Tahoma 8 pt, a height of 11 pixels
// at 96 dots per inch, scaled to `dotsPerInch`.
QFont WindowFont(int dotsPerInch);
