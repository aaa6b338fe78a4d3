#pragma once

// libavcodec and libswscale, loaded on first use by the thread that decodes, not with the
// program: with the libraries they depend on they would add ~15 ms to every start, for a
// decoder that is needed only once a fed stream starts. The program is not linked with them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

struct CodecFunctions {
  decltype(&::avcodec_find_decoder) findDecoder = nullptr;
  decltype(&::avcodec_alloc_context3) allocContext = nullptr;
  decltype(&::avcodec_open2) open = nullptr;
  decltype(&::avcodec_free_context) freeContext = nullptr;
  decltype(&::av_packet_alloc) allocPacket = nullptr;
  decltype(&::av_packet_free) freePacket = nullptr;
  decltype(&::av_new_packet) newPacket = nullptr;
  decltype(&::avcodec_send_packet) sendPacket = nullptr;
  decltype(&::avcodec_receive_frame) receiveFrame = nullptr;
  decltype(&::av_frame_alloc) allocFrame = nullptr;
  decltype(&::av_frame_free) freeFrame = nullptr;
  decltype(&::sws_getContext) scaleContext = nullptr;
  decltype(&::sws_scale) scale = nullptr;
  decltype(&::sws_freeContext) freeScaleContext = nullptr;
};

// Null when a library or one of its functions cannot be had. May be called from any thread.
const CodecFunctions* Codec();
