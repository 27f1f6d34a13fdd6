// The scaler and H.264 encoder of one page-share capture (page_share_capture.h): RGBA
// pictures become planar YUV 4:2:0 at the share's size (even width and height), then
// packed I420 bytes or H.264 packets in Annex B form (libx264, lowest latency:
// ultrafast, zero latency, baseline, no B-frames, one thread, parameter sets on every
// key frame, a key frame every 2 × frame rate). Used by the capture's worker only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace player {

// A picture of the scene: packed RGBA rows (stride width × 4).
struct PageShareRgbaFrame {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  int64_t timestampUs = 0;
};

// What one picture gave the encoder: its packets' bytes, one after another.
struct PageShareEncodedPicture {
  std::vector<uint8_t> bytes;
  bool keyFrame = false;
};

class PageShareEncoder {
 public:
  PageShareEncoder();
  ~PageShareEncoder();
  PageShareEncoder(const PageShareEncoder&) = delete;
  PageShareEncoder& operator=(const PageShareEncoder&) = delete;

  // The output size is the requested one with its lowest bits cleared (1279 × 719 →
  // 1278 × 718). `encoder`: an H.264 capture (else only the picture and the scaler).
  [[nodiscard]] bool Open(int32_t source_width, int32_t source_height, uint32_t width, uint32_t height,
                          uint32_t frames_per_second, uint32_t bitrate, bool encoder);
  // Scales the frame into the picture and returns it as packed I420 (Y, U, V without
  // gaps); empty when it cannot. A frame of another size than the one before remakes
  // the scaler: the output size stays.
  std::vector<uint8_t> ConvertToI420(const PageShareRgbaFrame& frame);
  // Encodes the picture converted last and collects what the encoder gives at once;
  // empty bytes on an error (logged).
  PageShareEncodedPicture EncodeConverted();
  // Bytes with a start code anywhere are returned as they are; else 4-byte big-endian
  // length-prefixed units each get a 0, 0, 0, 1 start code instead. A zero length, a
  // unit past the end or 1 to 3 bytes left over give nothing.
  static std::vector<uint8_t> ToAnnexB(std::vector<uint8_t> bytes);

  int32_t outputWidth() const { return outputWidth_; }
  int32_t outputHeight() const { return outputHeight_; }

 private:
  [[nodiscard]] bool OpenCodec(uint32_t frames_per_second, uint32_t bitrate);
  [[nodiscard]] bool MakeScaler(int32_t source_width, int32_t source_height);

  struct CodecRelease {
    void operator()(AVCodecContext* context) const;
  };
  struct FrameRelease {
    void operator()(AVFrame* frame) const;
  };
  struct PacketRelease {
    void operator()(AVPacket* packet) const;
  };
  struct ScalerRelease {
    void operator()(SwsContext* scaler) const;
  };
  std::unique_ptr<AVCodecContext, CodecRelease> codec_;
  std::unique_ptr<AVFrame, FrameRelease> picture_;
  std::unique_ptr<AVPacket, PacketRelease> packet_;
  std::unique_ptr<SwsContext, ScalerRelease> scaler_;
  int32_t sourceWidth_ = 0;
  int32_t sourceHeight_ = 0;
  int32_t outputWidth_ = 0;
  int32_t outputHeight_ = 0;
  int64_t frameIndex_ = 0;
};

}  // namespace player
