// H.264 (Annex B) of YUV pictures through FFmpeg's libx264: no B-frames, a key
// frame every second, so that a viewer can join quickly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "test_pattern.h"

namespace camsim::media {

struct EncodedFrame {
  std::vector<uint8_t> data;
  bool key = false;
};

class VideoEncoder {
 public:
  // Null (and *error) when libx264 cannot be opened.
  static std::unique_ptr<VideoEncoder> create(int width, int height, int fps, int bitrate, std::string* error);
  ~VideoEncoder();
  // The access units the picture produced (one with zero latency settings).
  std::vector<EncodedFrame> encode(const YuvPicture& picture);

 private:
  struct Impl;
  explicit VideoEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace camsim::media
