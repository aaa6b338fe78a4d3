#pragma once

#include <QRect>
#include <QSize>

// Where a picture of `picture`'s size goes in `area` as the engine draws its pictures: scaled
// to fill it with its shape kept, centred, the rest left to black bars.
QRect FittedArea(QSize picture, const QRect& area);
