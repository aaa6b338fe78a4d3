#include "platform/media/PlaybackProbe.h"

#include <utility>

#include "platform/media/FilterGraphManager.h"

namespace {
std::function<void(const QImage&)> firstPictureObserver;
bool fastStart = true;
PictureDrawing pictureDrawing = PictureDrawing::Chosen;
}  // namespace

void SetFirstPictureObserver(std::function<void(const QImage&)> observer) {
  firstPictureObserver = std::move(observer);
}

void SetFastStart(bool enabled) { fastStart = enabled; }

void SetPictureDrawing(PictureDrawing drawing) { pictureDrawing = drawing; }

std::optional<double> EngineNumber(IGraphBuilder* graph, const char* property) {
  if (!graph) return std::nullopt;
  // Every graph builder of this process is a filter graph manager.
  return static_cast<FilterGraphManager*>(graph)->GraphPlayer().NumberProperty(property);
}

bool FastStartEnabled() { return fastStart; }

PictureDrawing PictureDrawingChosen() { return pictureDrawing; }

void NotifyFirstPicture(const QImage& painted) {
  if (firstPictureObserver) firstPictureObserver(painted);
}
