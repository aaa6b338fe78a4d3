/*
 * Scales first, then centres: 640x480 in 1920x1080 becomes 1440x1080 at x 240.
 */
#include "platform/media/video/PictureFit.h"

QRect FittedArea(QSize picture, const QRect& area) {
  QRect fitted(QPoint(), picture.scaled(area.size(), Qt::KeepAspectRatio));
  fitted.moveCenter(area.center());
  return fitted;
}
