/*
 * Wraps one libx264 context that turns pictures into H.264 frames. create() configures and opens
 * the encoder and allocates one frame and one packet, which each encode() call reuses. encode()
 * copies the planes in, sends the frame and drains what the encoder has ready. Pictures must have
 * the size given to create(), because the frame buffer is allocated once for it.
 */
#include "video_encoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace camsim::media {

struct VideoEncoder::Impl {
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t pts = 0;
  // The FFmpeg free functions accept null pointers, so an early return from create() releases just
  // what was allocated by then.
  ~Impl() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

VideoEncoder::VideoEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::create(int width, int height, int fps, int bitrate, std::string* error) {
  // This level applies to FFmpeg logging in the whole process, not just to this encoder.
  av_log_set_level(AV_LOG_ERROR);
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    if (error) *error = "libx264 is not in this FFmpeg";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->context = avcodec_alloc_context3(codec);
  AVCodecContext* c = impl->context;
  c->width = width;
  c->height = height;
  // One tick is one frame, so pts simply counts pictures: at 15 fps, pts 30 is second 2.
  c->time_base = AVRational{1, fps};
  c->framerate = AVRational{fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = fps;
  c->max_b_frames = 0;
  c->bit_rate = bitrate;
  c->thread_count = 1;
  av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  av_opt_set(c->priv_data, "tune", "zerolatency", 0);
  // repeat-headers puts the parameter sets before each key frame, so a viewer joining midway can
  // start decoding there.
  av_opt_set(c->priv_data, "x264-params", "log-level=error:repeat-headers=1", 0);
  if (avcodec_open2(c, codec, nullptr) < 0) {
    if (error) *error = "libx264 cannot be opened";
    return nullptr;
  }
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  impl->frame->format = c->pix_fmt;
  impl->frame->width = width;
  impl->frame->height = height;
  if (av_frame_get_buffer(impl->frame, 0) < 0) {
    if (error) *error = "no frame buffer";
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(impl)));
}

std::vector<EncodedFrame> VideoEncoder::encode(const YuvPicture& picture) {
  std::vector<EncodedFrame> out;
  AVFrame* f = impl_->frame;
  // The encoder may still hold a reference to the previous buffer; this gives the frame its own
  // one before it is overwritten.
  if (av_frame_make_writable(f) < 0) return out;
  for (int y = 0; y < picture.height; ++y) {
    // Copies row by row because linesize may be wider than the picture through alignment padding.
    std::memcpy(f->data[0] + y * f->linesize[0], picture.y.data() + y * picture.width, picture.width);
  }
  for (int y = 0; y < picture.height / 2; ++y) {
    std::memcpy(f->data[1] + y * f->linesize[1], picture.u.data() + y * (picture.width / 2), picture.width / 2);
    std::memcpy(f->data[2] + y * f->linesize[2], picture.v.data() + y * (picture.width / 2), picture.width / 2);
  }
  f->pts = impl_->pts++;
  if (avcodec_send_frame(impl_->context, f) < 0) return out;
  // The loop ends when the encoder wants more input or reports an error, so an empty result is
  // possible.
  while (avcodec_receive_packet(impl_->context, impl_->packet) == 0) {
    EncodedFrame frame;
    // Copies the bytes out, since the packet is reused for the next one.
    frame.data.assign(impl_->packet->data, impl_->packet->data + impl_->packet->size);
    frame.key = (impl_->packet->flags & AV_PKT_FLAG_KEY) != 0;
    out.push_back(std::move(frame));
    av_packet_unref(impl_->packet);
  }
  return out;
}

}  // namespace camsim::media
