// Decodes H.264 access units with FFmpeg and reports the picture sizes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace playertest {

class H264Probe {
 public:
  H264Probe() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = avcodec_alloc_context3(codec);
    avcodec_open2(context_, codec, nullptr);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~H264Probe() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  // Feeds one access unit; the sizes of the pictures that came out.
  std::vector<std::pair<int, int>> Decode(const std::vector<uint8_t>& unit) {
    std::vector<std::pair<int, int>> sizes;
    if (av_new_packet(packet_, static_cast<int>(unit.size())) < 0) return sizes;
    std::copy(unit.begin(), unit.end(), packet_->data);
    if (avcodec_send_packet(context_, packet_) == 0) {
      while (avcodec_receive_frame(context_, frame_) == 0) {
        sizes.emplace_back(frame_->width, frame_->height);
        av_frame_unref(frame_);
      }
    }
    av_packet_unref(packet_);
    return sizes;
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

}  // namespace playertest
