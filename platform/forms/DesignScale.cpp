/*
 * Scales whole-number measures and rectangles, with rounding that is symmetric about zero.
 */
#include "platform/forms/DesignScale.h"

#include <cstdint>
#include <cstdlib>

int MulDiv(int number, int numerator, int denominator) {
  const std::int64_t product = std::int64_t{number} * numerator;
  const std::int64_t half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  // Half the divisor added before the truncating division rounds ties away from zero: 5 * 1 / 2
  // gives (5 + 1) / 2 = 3, and -5 gives -3.
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DesignScale::Apply(const QRect& rect) const {
  const int left = Apply(rect.x());
  const int top = Apply(rect.y());
  return {left, top, Apply(rect.x() + rect.width()) - left, Apply(rect.y() + rect.height()) - top};
}
