#include "platform/media/engine/DecoderThreads.h"

#include <mpv/client.h>

#include <optional>

#include "platform/media/engine/EngineNode.h"

namespace {

// Pixels a second that one core of a small machine decodes with time to spare: 1080p at 50
// frames/s of H.264 High at 15 Mbit/s takes half a core here, and on two busy cores some of
// its pictures come out too late to be shown.
constexpr double kOneCorePixelRate = 1920.0 * 1080.0 * 30.0;
// A frame rate for a track that tells none.
constexpr double kUsualFrameRate = 25;

// Enough to share 4K at 50 frames/s between two cores; two pictures held back, 40 ms at 50
// frames/s.
constexpr DecoderOptions kFrameThreads{PlayerOption{"vd-lavc-o", "thread_type=frame+slice"},
                                       PlayerOption{"vd-lavc-threads", "3"}};
constexpr DecoderOptions kSliceThreads{PlayerOption{"vd-lavc-o", "thread_type=slice"},
                                       PlayerOption{"vd-lavc-threads", "0"}};

double Number(const mpv_node* node) {
  if (!node) return 0;
  if (node->format == MPV_FORMAT_INT64) return static_cast<double>(node->u.int64);
  if (node->format == MPV_FORMAT_DOUBLE) return node->u.double_;
  return 0;
}

bool IsVideo(const mpv_node& track) { return NodeText(track, "type") == "video"; }

// Pixels a second of the first video track; nullopt for a stream without one.
std::optional<double> PixelRate(const mpv_node& trackList) {
  if (trackList.format != MPV_FORMAT_NODE_ARRAY) return std::nullopt;
  for (int i = 0; i < trackList.u.list->num; ++i) {
    const mpv_node& track = trackList.u.list->values[i];
    if (!IsVideo(track)) continue;
    const double rate = Number(NodeField(track, "demux-fps"));
    return Number(NodeField(track, "demux-w")) * Number(NodeField(track, "demux-h")) *
           (rate > 0 ? rate : kUsualFrameRate);
  }
  return std::nullopt;
}

}  // namespace

DecoderOptions DecoderOptionsFor(const mpv_node& trackList) {
  const std::optional<double> pixelRate = PixelRate(trackList);
  return pixelRate && *pixelRate > kOneCorePixelRate ? kFrameThreads : kSliceThreads;
}
