#pragma once

// Watching a channel full screen the way the user gets there: a double click on its row, then
// one on its picture. Header only: it needs the program, which only some test programs link.

#include <gtest/gtest.h>

#include "support/RealInput.h"
#include "support/streaming/PlaybackWindow.h"

inline void WatchFullScreen(PlaybackWindow& window, int row) {
  TForm1& form = window.Form();
  form.ValueListEditor1->SetRow(row);
  form.ValueListEditor1DblClick(form.ValueListEditor1);
  ASSERT_TRUE(WaitFor([&] { return window.ShowsPicture(); }, 8000));
  DoubleClickMiddleOf(*form.Panel1);
  ASSERT_TRUE(WaitFor([&] { return form.isFullScreen() && form.isActiveWindow(); }, 5000));
}
