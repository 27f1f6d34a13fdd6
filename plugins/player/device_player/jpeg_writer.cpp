/*
 * Scales an RGBA picture, converts it to planar YUV and encodes it as one MJPEG frame, whose
 * packet becomes the file's content unchanged. A failed allocation or encoder step logs its text
 * through Fail and returns false; the unique_ptr deleters then free what was made so far. The
 * output file is opened only once the encoder has delivered, so a failed encode leaves an existing
 * file as it was.
 */
#include "device_player/jpeg_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>

#include "plugin/player_log.h"

namespace device_player {

namespace {

struct CodecContextFree {
  // FFmpeg's free call takes the pointer's address and sets it to null; here that touches only the
  // by-value parameter.
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

bool Fail(const char* text) {
  PLAYER_LOG(error, "%s", text);
  return false;
}

}  // namespace

bool WriteJpegFile(const uint8_t* pixels, int32_t width, int32_t height, const char* path, float scale,
                   int32_t quality) {
  if (pixels == nullptr || width <= 0 || height <= 0 || path == nullptr || path[0] == '\0') {
    PLAYER_LOG(error, "Invalid JPEG snapshot input, data=%p size=%dx%d file=%s", static_cast<const void*>(pixels),
               width, height, path != nullptr ? path : "<null>");
    return false;
  }
  int out_width = width;
  int out_height = height;
  // Width 1920 at 0.5 gives 960; width 3 at 0.1 truncates to 0 and is raised to 1.
  if (scale > 0.0f && scale <= 1.0f) {
    out_width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    out_height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) return Fail("JPEG codec not found");
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  if (context == nullptr) return Fail("Could not allocate codec context");
  context->pix_fmt = AV_PIX_FMT_YUVJ420P;
  context->width = out_width;
  context->height = out_height;
  context->time_base = AVRational{1, 25};
  context->framerate = AVRational{25, 1};
  context->flags |= AV_CODEC_FLAG_QSCALE;
  // Integer arithmetic: quality 75 gives 25 * 30 / 100 = 7. FF_QP2LAMBDA brings the quantiser to
  // FFmpeg's lambda scale.
  context->global_quality = ((100 - quality) * 30 / 100) * FF_QP2LAMBDA;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return Fail("Could not open codec");
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (frame == nullptr) return Fail("Could not allocate JPEG frame");
  frame->format = context->pix_fmt;
  frame->width = out_width;
  frame->height = out_height;
  // With the QSCALE flag the quantiser is taken from the frame, so it is set here as well as on
  // the context.
  frame->quality = context->global_quality;
  // Needs format, width and height set first. FFmpeg may pad the rows, which is why the scaler is
  // given linesize and not the width.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail("Could not allocate frame buffer");
  std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(width, height, AV_PIX_FMT_RGBA, out_width, out_height,
                                                                AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr, nullptr,
                                                                nullptr));
  if (scaler == nullptr) return Fail("Could not create SwsContext");
  const uint8_t* source_planes[1] = {pixels};
  const int source_strides[1] = {width * 4};
  sws_scale(scaler.get(), source_planes, source_strides, 0, height, frame->data, frame->linesize);
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (packet == nullptr) return Fail("Could not allocate JPEG packet");
  if (avcodec_send_frame(context.get(), frame.get()) < 0) return Fail("Error sending frame to encoder");
  if (avcodec_receive_packet(context.get(), packet.get()) < 0) return Fail("Error receiving packet from encoder");
  std::unique_ptr<FILE, FileClose> file(std::fopen(path, "wb"));
  if (file == nullptr) return Fail("Could not open output file");
  const size_t size = static_cast<size_t>(packet->size);
  if (std::fwrite(packet->data, 1, size, file.get()) != size) return Fail("Could not write output file");
  return true;
}

}  // namespace device_player
