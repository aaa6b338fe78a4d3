/*
 * Keeps process-wide playback settings in globals, written through setters and read back through
 * getters, and passes first pictures to an observer.
 */
#include "platform/media/PlaybackProbe.h"

#include <utility>

#include "platform/media/FilterGraphManager.h"

namespace {
std::function<void(const QImage&)> firstPictureObserver;
PlayerProfile profile = PlayerProfile::Efir;
PictureDrawing pictureDrawing = PictureDrawing::Chosen;
}  // namespace

void SetFirstPictureObserver(std::function<void(const QImage&)> observer) {
  // Replaces the earlier observer; an empty function turns the notice off.
  firstPictureObserver = std::move(observer);
}

// Changes only what later calls of ActivePlayerProfile return; a value already read stays as it
// was.
void SetPlayerProfile(PlayerProfile chosen) { profile = chosen; }

void SetPictureDrawing(PictureDrawing drawing) { pictureDrawing = drawing; }

std::optional<double> EngineNumber(IGraphBuilder* graph, const char* property) {
  if (!graph) return std::nullopt;
  // Every graph builder of this process is a filter graph manager.
  return static_cast<FilterGraphManager*>(graph)->GraphPlayer().NumberProperty(property);
}

PlayerProfile ActivePlayerProfile() { return profile; }

PictureDrawing PictureDrawingChosen() { return pictureDrawing; }

void NotifyFirstPicture(const QImage& painted) {
  if (firstPictureObserver) firstPictureObserver(painted);
}
