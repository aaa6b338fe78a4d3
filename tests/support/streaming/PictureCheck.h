#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QWidget;

// Reading back what a widget shows on screen, to tell the test pattern from a blank area.
namespace picturecheck {

// What is on screen inside `widget` (including child windows drawn over it, such as a video
// window), read from the display.
QImage GrabOnScreen(QWidget* widget);

// Whether `image` shows the testsrc2 pattern: several distinct, strongly saturated hues, each
// covering a noticeable part of the picture. A panel's plain background or a black picture
// does not pass.
bool ShowsTestPattern(const QImage& image);

// Whether `image` shows a plain picture of `colour` over at least a third of it (the rest may be
// the black bars beside a picture of another shape).
bool ShowsPlainColour(const QImage& image, QColor colour);

// The mean difference of two pictures, per colour channel, from 0 to 255; `other` is scaled to
// the size of `one` first.
double MeanDifference(const QImage& one, const QImage& other);

}  // namespace picturecheck
