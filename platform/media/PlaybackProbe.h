#pragma once

// Knobs for benchmarks and tests, in one place. The program itself never sets them; the media
// layer reads them where it opens a graph and paints its first picture.

#include <functional>
#include <optional>

class IGraphBuilder;
class QImage;

// --- Set by benchmarks and tests.

// Called on the GUI thread each time a graph's video window has painted the first picture of
// its stream, with the picture it painted; that picture is on the screen once the paint is over.
void SetFirstPictureObserver(std::function<void(const QImage& painted)> observer);

// Whether players open streams with efir's fast-start options (the default) or with the
// player engine's stock defaults, for comparison.
void SetFastStart(bool enabled);

// Whether video windows draw the pictures straight on the screen where OpenGL allows (the
// default), or always through an image in memory, for comparison. Read when a video window is made.
void SetDrawOnScreen(bool enabled);

// One of the engine's numeric properties for the player of `graph` (a graph CoCreateInstance
// made), such as "time-pos" (seconds into the stream), "avsync" (sound minus picture, in
// seconds), "frame-drop-count" or the flag "pause" (as 0 or 1); nullopt while the engine has
// no value for it.
std::optional<double> EngineNumber(IGraphBuilder* graph, const char* property);

// --- Read by the media layer.

bool FastStartEnabled();
bool DrawOnScreenEnabled();
void NotifyFirstPicture(const QImage& painted);
