#pragma once

// Knobs for benchmarks and tests, in one place. The program itself never sets them; the media
// layer reads them where it opens a graph and paints its first picture.

#include <functional>
#include <optional>

#include "platform/media/engine/PlayerOptions.h"

class IGraphBuilder;
class QImage;

// --- Set by benchmarks and tests.

// Called on the GUI thread each time a graph's video window has painted the first picture of
// its stream, with the picture it painted; that picture is on the screen once the paint is over.
void SetFirstPictureObserver(std::function<void(const QImage& painted)> observer);

// The options new graphs' players start with: efir's own (the default), or the engine's stock
// defaults or its low-latency profile, for comparison.
void SetPlayerProfile(PlayerProfile profile);

// How players draw their pictures; read when a player starts.
enum class PictureDrawing {
  // The default: with OpenGL straight on the screen where the display has it in hardware,
  // with the engine's software renderer into memory otherwise.
  Chosen,
  // With OpenGL on the screen even when it is only a software rasteriser.
  OpenGLOnScreen,
  // With OpenGL into memory, painted by the video window (as before drawing on the screen).
  OpenGLThroughMemory,
};
void SetPictureDrawing(PictureDrawing drawing);

// One of the engine's numeric properties for the player of `graph` (a graph CoCreateInstance
// made), such as "time-pos" (seconds into the stream), "avsync" (sound minus picture, in
// seconds), "frame-drop-count" or the flag "pause" (as 0 or 1); nullopt while the engine has
// no value for it. The event loop runs while the engine answers.
std::optional<double> EngineNumber(IGraphBuilder* graph, const char* property);

// --- Read by the media layer.

PlayerProfile ActivePlayerProfile();
PictureDrawing PictureDrawingChosen();
void NotifyFirstPicture(const QImage& painted);
