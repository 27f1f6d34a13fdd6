// One FFmpeg video decoder for the frames pushed into a camera source. The codec
// is chosen per frame; a change of codec opens a new decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace player {

// FFmpeg codec ids of the pushed frames, as the source settings carry them.
inline constexpr int kCodecH264 = 27;
inline constexpr int kCodecHevc = 173;
inline constexpr int kCodecMjpeg = 7;

// The codec of a device frame type: 0/1 H.264, 3 JPEG, 16/17 H.265; 0 for others.
int CodecOfFrameType(uint8_t frame_type);

class FrameDecoder {
 public:
  FrameDecoder() = default;
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Decodes one compressed frame; the newest picture it gave, or null (no picture
  // yet, a broken frame or an unknown codec). Valid until the next call.
  const AVFrame* Decode(int codec_id, const uint8_t* data, size_t size);
  // Ends the stream: the next frame starts a new decoder.
  void Close();

 private:
  [[nodiscard]] bool Open(int codec_id);

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* shown_ = nullptr;
  int codecId_ = 0;
  std::vector<uint8_t> padded_;
};

}  // namespace player
