#pragma once

#include <QRect>
#include <QSize>

// number * numerator / denominator, rounded half away from zero, as the design's platform
// scales its measures.
int MulDiv(int number, int numerator, int denominator);

// Scales a layout drawn for one text height to the text height of the running system. Edges
// are scaled rather than sizes, so controls that meet in the design still meet.
class DesignScale {
 public:
  DesignScale(int designTextHeight, int textHeight)
      : design_(designTextHeight), actual_(textHeight) {}

  int Apply(int measure) const { return MulDiv(measure, actual_, design_); }
  QSize Apply(QSize size) const { return {Apply(size.width()), Apply(size.height())}; }
  QRect Apply(const QRect& rect) const;

 private:
  int design_;
  int actual_;
};
