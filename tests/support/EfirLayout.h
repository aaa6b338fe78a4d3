#pragma once

// Points of efir's main window in its design layout (client coordinates at 13 pixels of text),
// where a test clicks as the user does.

#include <QPoint>

namespace EfirLayout {

// Row `row` of the channel list; 0 is the title row.
constexpr QPoint ListRow(int row) {
  constexpr QPoint kListTopLeft{9, 360};
  constexpr int kListEdge = 2;  // the sunken 3-D border
  constexpr int kRowHeight = 18;
  return kListTopLeft + QPoint(kListEdge + 60, kListEdge + row * kRowHeight + kRowHeight / 2);
}

// The middle of the video area.
constexpr QPoint VideoArea() { return {8 + 515 / 2, 8 + 337 / 2}; }

constexpr QPoint DeleteButton() { return {448 + 75 / 2, 491 + 25 / 2}; }

}  // namespace EfirLayout
