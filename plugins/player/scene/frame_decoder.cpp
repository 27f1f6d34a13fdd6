/*
 * Decodes compressed frames one at a time with FFmpeg, opening a decoder when the codec differs
 * from the current one. Input is copied into a padded buffer and sent, then every waiting picture
 * is fetched and the newest is kept. The object holds decoder state between calls and has no lock,
 * so one stream's calls must not overlap.
 */
#include "scene/frame_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace player {

int CodecOfFrameType(uint8_t frame_type) {
  switch (frame_type) {
    case 0:
    case 1:
      return kCodecH264;
    case 3:
      return kCodecMjpeg;
    case 16:
    case 17:
      return kCodecHevc;
    default:
      return 0;
  }
}

FrameDecoder::~FrameDecoder() { Close(); }

void FrameDecoder::Close() {
  // The FFmpeg free functions accept null and reset the pointer, so this also cleans up after a
  // half-finished Open and may run twice.
  avcodec_free_context(&context_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  av_frame_free(&shown_);
  codecId_ = 0;
}

bool FrameDecoder::Open(int codec_id) {
  Close();
  if (codec_id != kCodecH264 && codec_id != kCodecHevc && codec_id != kCodecMjpeg) return false;
  const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codec_id));
  if (codec == nullptr) return false;
  context_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  shown_ = av_frame_alloc();
  if (context_ == nullptr || packet_ == nullptr || frame_ == nullptr || shown_ == nullptr) {
    Close();
    return false;
  }
  // Live pictures: no frame reordering delay, one thread per stream (each stream
  // is decoded on its own pushing thread).
  context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  context_->thread_count = 1;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    Close();
    return false;
  }
  // Recorded only after success, so after a failed open the next frame tries again.
  codecId_ = codec_id;
  return true;
}

const AVFrame* FrameDecoder::Decode(int codec_id, const uint8_t* data, size_t size) {
  // The upper limit keeps size plus padding within an int, the type FFmpeg uses for packet sizes.
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    return nullptr;
  }
  if (codec_id != codecId_ && !Open(codec_id)) return nullptr;
  // The decoder reads a little past the end of its input: copy into a padded buffer.
  padded_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(padded_.data(), data, size);
  std::memset(padded_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet_->data = padded_.data();
  packet_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(context_, packet_);
  // The packet only borrows padded_, so this clears its fields and frees no picture data.
  av_packet_unref(packet_);
  if (sent < 0 && sent != AVERROR(EAGAIN)) return nullptr;
  bool got = false;
  // Two frames are needed: avcodec_receive_frame clears its target even on the call that ends the
  // loop, so the result is moved to shown_ first. If one input yields two pictures, the second
  // replaces the first.
  while (avcodec_receive_frame(context_, frame_) >= 0) {
    av_frame_unref(shown_);
    av_frame_move_ref(shown_, frame_);
    got = true;
  }
  // shown_ may still hold an earlier picture; it is not handed out again when this input gave
  // none.
  return got ? shown_ : nullptr;
}

}  // namespace player
