#include "support/streaming/PictureCheck.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <cstdlib>

namespace picturecheck {

namespace {

// testsrc2's bars: red, yellow, green, cyan, blue and magenta, one per 60 degrees of hue.
constexpr int kHueBuckets = 6;
constexpr int kBucketsNeeded = 5;
constexpr double kShareNeeded = 0.02;
// How far each of a pixel's red, green and blue may be from a plain colour's, for the
// conversion from the video's colours and back.
constexpr int kColourTolerance = 24;
constexpr double kPlainShareNeeded = 1.0 / 3;

}  // namespace

QImage GrabOnScreen(QWidget* widget) {
  // A Wayland client cannot read the screen back; the window's own rendering of the area,
  // child windows included, is what it hands the compositor.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return widget->grab().toImage();
  // The top-level window is native already; asking the widget for a native window of its own
  // would change how the video window stacks over it.
  QWidget* window = widget->window();
  const QPoint origin = widget->mapTo(window, QPoint(0, 0));
  return window->screen()
      ->grabWindow(window->winId(), origin.x(), origin.y(), widget->width(), widget->height())
      .toImage();
}

bool ShowsTestPattern(const QImage& image) {
  if (image.isNull()) return false;
  std::array<qint64, kHueBuckets> counts{};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor color = QColor(image.pixel(x, y)).toHsv();
      if (color.hsvSaturationF() < 0.6F || color.valueF() < 0.4F || color.hsvHue() < 0) continue;
      ++counts[((color.hsvHue() + 30) / 60) % kHueBuckets];
    }
  }
  const double pixels = static_cast<double>(image.width()) * image.height();
  int buckets = 0;
  for (const qint64 count : counts)
    buckets += static_cast<double>(count) >= kShareNeeded * pixels ? 1 : 0;
  return buckets >= kBucketsNeeded;
}

bool ShowsPlainColour(const QImage& image, QColor colour) {
  if (image.isNull()) return false;
  qint64 near = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      near += std::abs(qRed(pixel) - colour.red()) <= kColourTolerance &&
                      std::abs(qGreen(pixel) - colour.green()) <= kColourTolerance &&
                      std::abs(qBlue(pixel) - colour.blue()) <= kColourTolerance
                  ? 1
                  : 0;
    }
  }
  return static_cast<double>(near) >=
         kPlainShareNeeded * static_cast<double>(image.width()) * image.height();
}

double MeanDifference(const QImage& one, const QImage& other) {
  const QImage left = one.convertToFormat(QImage::Format_RGB32);
  const QImage right = other.convertToFormat(QImage::Format_RGB32).scaled(left.size());
  long long sum = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb l = left.pixel(x, y);
      const QRgb r = right.pixel(x, y);
      sum += std::abs(qRed(l) - qRed(r)) + std::abs(qGreen(l) - qGreen(r)) +
             std::abs(qBlue(l) - qBlue(r));
    }
  }
  return static_cast<double>(sum) / (3.0 * left.width() * left.height());
}

}  // namespace picturecheck
