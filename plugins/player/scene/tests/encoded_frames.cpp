/*
 * Turns painted pictures into compressed packets for the tests to push, and RGBA frames into PNG
 * files, both through FFmpeg. Pictures are computed pixel by pixel, converted to 4:2:0 YUV and
 * sent to the encoder, whose packets are collected after each picture and once more at the end.
 * Failures come back as an empty list or false.
 */
#include "encoded_frames.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace scenetest {

namespace {

// Rounding can pass the top of the range: full-range blue gives 128 + 127.5 = 255.5, which rounds
// to 256. Without the clamp the cast would wrap it to 0.
uint8_t Clip(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// BT.601, limited range for the video codecs and full range for JPEG.
void ToYuv(Rgb c, bool full_range, uint8_t* y, uint8_t* u, uint8_t* v) {
  // White becomes Y = 16 + 219 = 235 in limited range and 255 in full range; black becomes 16 and
  // 0.
  const double r = c.r, g = c.g, b = c.b;
  if (full_range) {
    *y = Clip(0.299 * r + 0.587 * g + 0.114 * b);
    *u = Clip(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
    *v = Clip(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
  } else {
    *y = Clip(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    *u = Clip(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
    *v = Clip(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
  }
}

// A negative result ends the loop, whether the encoder wants another picture or has finished. The
// bytes are copied out before the unref gives up the packet's buffer.
void Drain(AVCodecContext* context, AVPacket* packet, Packets& out) {
  while (avcodec_receive_packet(context, packet) >= 0) {
    out.emplace_back(packet->data, packet->data + packet->size);
    av_packet_unref(packet);
  }
}

}  // namespace

Packets EncodePictures(const std::string& encoder, int width, int height, int count, const Painter& paint) {
  av_log_set_level(AV_LOG_ERROR);
  Packets packets;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  if (codec == nullptr) return packets;
  const bool jpeg = codec->id == AV_CODEC_ID_MJPEG;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  context->width = width;
  context->height = height;
  context->time_base = AVRational{1, 25};
  context->framerate = AVRational{25, 1};
  context->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  // With 25 pictures between key frames and no B-frames, a run of three video pictures starts with
  // its key frame and comes out in display order.
  context->gop_size = 25;
  context->max_b_frames = 0;
  if (codec->id == AV_CODEC_ID_H264) {
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  } else if (codec->id == AV_CODEC_ID_HEVC) {
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
  } else if (jpeg) {
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  bool ok = avcodec_open2(context, codec, nullptr) >= 0;
  frame->format = context->pix_fmt;
  frame->width = width;
  frame->height = height;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  for (int index = 0; ok && index < count; ++index) {
    // The encoder may still hold a reference to the buffer of the previous picture; this call then
    // gives the frame a copy to paint on.
    ok = av_frame_make_writable(frame) >= 0;
    for (int y = 0; ok && y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t u = 0;
        uint8_t v = 0;
        ToYuv(paint(x, y), jpeg, &frame->data[0][y * frame->linesize[0] + x], &u, &v);
        // One chroma sample serves a 2 × 2 block and is taken from its top left pixel: pixel (4,
        // 6) fills chroma (2, 3), while the values of the other three pixels are dropped.
        if (x % 2 == 0 && y % 2 == 0) {
          frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = u;
          frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = v;
        }
      }
    }
    frame->pts = index;
    ok = ok && avcodec_send_frame(context, frame) >= 0;
    if (ok) Drain(context, packet, packets);
  }
  // A null frame tells the encoder that the input has ended, so it hands over the packets it still
  // holds back.
  if (ok && avcodec_send_frame(context, nullptr) >= 0) Drain(context, packet, packets);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  // Packets made before a failure are dropped, so a caller never gets a shortened run.
  if (!ok) packets.clear();
  return packets;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (codec == nullptr || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_RGBA;
  context->time_base = AVRational{1, 1};
  bool ok = avcodec_open2(context, codec, nullptr) >= 0;
  frame->format = AV_PIX_FMT_RGBA;
  frame->width = width;
  frame->height = height;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  for (int y = 0; ok && y < height; ++y) {
    // Rows are copied one by one because FFmpeg may pad them: linesize can be larger than width *
    // 4.
    std::memcpy(frame->data[0] + y * frame->linesize[0], rgba.data() + static_cast<size_t>(y) * width * 4,
                static_cast<size_t>(width) * 4);
  }
  ok = ok && avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0;
  if (ok) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ok = file != nullptr && std::fwrite(packet->data, 1, packet->size, file) == static_cast<size_t>(packet->size);
    if (file != nullptr) std::fclose(file);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  return ok;
}

}  // namespace scenetest
