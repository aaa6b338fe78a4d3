/*
 * Builds the design's font at a pixel size that follows the screen's resolution, after registering
 * the Tahoma file with Qt if it is installed. Without any Tahoma, Qt's font matching chooses a
 * substitute.
 */
#include "platform/forms/WindowFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QWidget>

#include "platform/forms/DesignScale.h"

namespace {

// Debian ships a Tahoma with the original's metrics in fonts-wine, outside fontconfig's path.
constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";
constexpr int kDesignPixelHeight = 11;
constexpr int kDesignDotsPerInch = 96;

void LoadTahomaOnce() {
  // The static initialiser runs once per process, so a failed load is not tried again.
  static const bool loaded = [] {
    return QFile::exists(kTahomaFile) && QFontDatabase::addApplicationFont(kTahomaFile) >= 0;
  }();
  (void)loaded;
}

}  // namespace

QFont WindowFont(int dotsPerInch) {
  LoadTahomaOnce();
  QFont font(QStringLiteral("Tahoma"));
  // At 144 dots per inch this is 11 * 144 / 96 = 16.5, rounded to 17.
  font.setPixelSize(MulDiv(kDesignPixelHeight, dotsPerInch, kDesignDotsPerInch));
  return font;
}

void UseWindowFont(QWidget& window) { window.setFont(WindowFont(window.logicalDpiY())); }
