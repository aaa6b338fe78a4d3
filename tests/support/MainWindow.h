#pragma once

#include "app/TForm1.h"

// A real main window for a test, standing as the program's Form1 while it lives (the
// window's handlers reach it through Form1, as in the running program).
class MainWindow {
 public:
  MainWindow() { Form1 = &form_; }
  ~MainWindow() { Form1 = nullptr; }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  TForm1& operator*() { return form_; }
  TForm1* operator->() { return &form_; }

 private:
  TForm1 form_;
};
