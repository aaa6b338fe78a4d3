#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "support/LeakCheck.h"

// Every test program runs inside a QApplication, as the program does. The platform
// is fixed per program at build time: offscreen, or the X display of the test run.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", EFIR_TEST_QPA);
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display, and loads no graphics driver.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const int result = RUN_ALL_TESTS();
  KeepGraphicsDriversForTheLeakCheck();
  return result;
}
