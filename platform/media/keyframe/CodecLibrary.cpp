/*
 * Loads three FFmpeg libraries at run time and gathers the functions the decoder needs into one
 * table of pointers. Codec() runs Load on its first call and keeps the outcome, so a failed load
 * is not tried again. The table is all or nothing: callers test one pointer for null and may then
 * call through each field.
 */
#include "CodecLibrary.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QLibrary>
#include <optional>

namespace {

// Each library's major version follows its interface's, which the headers give.
struct Libraries {
  // Callers read and write FFmpeg's structs directly, and their layout may change between major
  // versions, so the library must match the headers.
  QLibrary codec{QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR};
  QLibrary util{QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR};
  QLibrary scale{QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR};
};

// The cast trusts the caller to pair each name with the field declared for that function.
template <class Function>
bool Resolve(QLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.resolve(name));
  return function != nullptr;
}

// The libraries stay loaded for the rest of the run.
std::optional<CodecFunctions> Load() {
  // Destroying a QLibrary does not unload its library, so the pointers outlive this local.
  Libraries libraries;
  if (!libraries.codec.load() || !libraries.util.load() || !libraries.scale.load()) {
    return std::nullopt;
  }
  CodecFunctions f;
  QLibrary& codec = libraries.codec;
  QLibrary& util = libraries.util;
  QLibrary& scale = libraries.scale;
  const bool complete = Resolve(codec, "avcodec_find_decoder", f.findDecoder) &&
                        Resolve(codec, "avcodec_alloc_context3", f.allocContext) &&
                        Resolve(codec, "avcodec_open2", f.open) &&
                        Resolve(codec, "avcodec_free_context", f.freeContext) &&
                        Resolve(codec, "av_packet_alloc", f.allocPacket) &&
                        Resolve(codec, "av_packet_free", f.freePacket) &&
                        Resolve(codec, "av_new_packet", f.newPacket) &&
                        Resolve(codec, "avcodec_send_packet", f.sendPacket) &&
                        Resolve(codec, "avcodec_receive_frame", f.receiveFrame) &&
                        Resolve(util, "av_frame_alloc", f.allocFrame) &&
                        Resolve(util, "av_frame_free", f.freeFrame) &&
                        Resolve(scale, "sws_getContext", f.scaleContext) &&
                        Resolve(scale, "sws_scale", f.scale) &&
                        Resolve(scale, "sws_freeContext", f.freeScaleContext);
  return complete ? std::optional(f) : std::nullopt;
}

}  // namespace

const CodecFunctions* Codec() {
  // Threads that arrive together wait here for a single Load.
  static const std::optional<CodecFunctions> functions = Load();
  return functions ? &*functions : nullptr;
}
