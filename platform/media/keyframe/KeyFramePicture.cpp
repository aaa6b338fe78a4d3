/*
 * Turns one compressed key frame into a QImage: DecodeKeyFrame opens a decoder for the coding,
 * feeds it the whole picture, checks the frame's size and converts it to RGB. Nothing is kept
 * between calls, as each one opens and frees its own decoder. The helpers call through Codec()
 * unchecked, relying on DecodeKeyFrame having tested it first. A failure at any step ends in
 * nullopt.
 */
#include "KeyFramePicture.h"

#include <memory>

#include "CodecLibrary.h"

namespace {

struct CodecContextFree {
  // FFmpeg sets the pointer it is given the address of to null; here that is only the parameter's
  // copy.
  void operator()(AVCodecContext* context) const { Codec()->freeContext(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { Codec()->freeFrame(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { Codec()->freePacket(&packet); }
};
struct ScaleFree {
  void operator()(SwsContext* scale) const { Codec()->freeScaleContext(scale); }
};

AVCodecID CodecIdOf(KeyFrameCoding coding) {
  switch (coding) {
    case KeyFrameCoding::kH264:
      return AV_CODEC_ID_H264;
    case KeyFrameCoding::kHevc:
      return AV_CODEC_ID_HEVC;
    case KeyFrameCoding::kMpeg2:
      return AV_CODEC_ID_MPEG2VIDEO;
  }
  return AV_CODEC_ID_NONE;
}

std::unique_ptr<AVCodecContext, CodecContextFree> OpenDecoder(KeyFrameCoding coding) {
  const AVCodec* codec = Codec()->findDecoder(CodecIdOf(coding));
  if (codec == nullptr) return nullptr;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(Codec()->allocContext(codec));
  if (!context) return nullptr;
  // Slices in parallel where the stream has them; frame threads would only add delay.
  context->thread_count = 0;
  context->thread_type = FF_THREAD_SLICE;
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // A damaged picture fails rather than being patched up: nothing is better than garbage.
  context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CAREFUL;
  if (Codec()->open(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// The one frame that the whole picture, and the end of the stream, give.
std::unique_ptr<AVFrame, FrameFree> DecodedFrame(AVCodecContext* context,
                                                 const QByteArray& picture) {
  std::unique_ptr<AVPacket, PacketFree> packet(Codec()->allocPacket());
  std::unique_ptr<AVFrame, FrameFree> frame(Codec()->allocFrame());
  if (!packet || !frame || Codec()->newPacket(packet.get(), static_cast<int>(picture.size())) < 0) {
    return nullptr;
  }
  std::copy(picture.cbegin(), picture.cend(), reinterpret_cast<char*>(packet->data));
  // The null packet marks the end of the stream, which makes the decoder release the frame it
  // would otherwise hold back for reordering.
  if (Codec()->sendPacket(context, packet.get()) < 0 || Codec()->sendPacket(context, nullptr) < 0) {
    return nullptr;
  }
  if (Codec()->receiveFrame(context, frame.get()) < 0) return nullptr;
  // A picture the decoder had to patch up is not one to show.
  if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
    return nullptr;
  }
  return frame;
}

// Stretches the width by the sample aspect: 720 pixels at 16:11 become 720 * 16 / 11 = 1047. An
// unset aspect, or a result of zero or above the limit, leaves the coded width. The product is
// taken in 64 bits so that it cannot overflow.
int DisplayWidth(const AVFrame& frame) {
  const AVRational aspect = frame.sample_aspect_ratio;
  if (aspect.num <= 0 || aspect.den <= 0) return frame.width;
  const auto width = static_cast<long long>(frame.width) * aspect.num / aspect.den;
  return width > 0 && width <= kMaxKeyFrameSide ? static_cast<int>(width) : frame.width;
}

std::optional<QImage> ToImage(const AVFrame& frame) {
  const int width = DisplayWidth(frame);
  // Only the width is scaled. AV_PIX_FMT_RGB32 and Format_RGB32 both hold a pixel as a 32-bit word
  // in the machine's byte order, so the scaler can write straight into the image.
  std::unique_ptr<SwsContext, ScaleFree> scale(Codec()->scaleContext(
      frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width, frame.height,
      AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scale) return std::nullopt;
  QImage image(width, frame.height, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  uint8_t* const planes[] = {image.bits()};
  const int strides[] = {static_cast<int>(image.bytesPerLine())};
  // sws_scale returns the number of rows written, so a smaller number means an incomplete picture.
  if (Codec()->scale(scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
      frame.height) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::optional<QImage> DecodeKeyFrame(const KeyFrameUnit& unit) {
  if (unit.picture.isEmpty() || !Codec()) return std::nullopt;
  const auto context = OpenDecoder(unit.coding);
  if (!context) return std::nullopt;
  const auto frame = DecodedFrame(context.get(), unit.picture);
  // Checked before ToImage, which allocates an image from these sizes.
  if (!frame || frame->width <= 0 || frame->height <= 0 || frame->width > kMaxKeyFrameSide ||
      frame->height > kMaxKeyFrameSide) {
    return std::nullopt;
  }
  return ToImage(*frame);
}
