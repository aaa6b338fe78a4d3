#pragma once

// What tests and benchmarks read of a graph beyond the framework's interfaces: the engine's
// own figures for its stream. An interface of this stand-in's own, answered by QueryInterface.

#include <optional>

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

inline constexpr IID IID_IGraphProbe{
    0x3F1C6E52, 0x8B0D, 0x4C55, {0x9A, 0x7E, 0x2D, 0x61, 0x0B, 0x44, 0xE9, 0x13}};

class IGraphProbe : public IUnknown {
 public:
  // One of the engine's numeric properties for the graph's player, such as "time-pos"
  // (seconds into the stream), "avsync" (sound minus picture, in seconds),
  // "frame-drop-count" or the flag "pause" (as 0 or 1); nullopt while the engine has no value
  // for it. Runs the event loop while the engine answers (up to 2 s).
  virtual std::optional<double> EngineNumber(const char* property) = 0;

 protected:
  ~IGraphProbe() = default;
};

// The same, asked of any interface of a graph; nullopt for null or for an object without a
// probe.
inline std::optional<double> EngineNumber(IUnknown* graph, const char* property) {
  ComPtr<IGraphProbe> probe;
  if (!graph || FAILED(graph->QueryInterface(IID_IGraphProbe, probe.Receive()))) return {};
  return probe->EngineNumber(property);
}
