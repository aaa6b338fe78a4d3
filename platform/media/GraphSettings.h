#pragma once

#include <QImage>
#include <functional>

#include "platform/media/engine/PlayerSettings.h"

// What a graph is made with. The program's graphs have the defaults.
struct GraphSettings {
  PlayerSettings player;
  // Called on the GUI thread each time the graph's video window has painted the first picture
  // of its stream, with the picture it painted; that picture is on the screen once the paint
  // is over.
  std::function<void(const QImage& painted)> firstPicture = nullptr;
};
