// Describes decoded pictures and picture files as compositor frames (no copy: the
// frame points into the picture), with the camera source's crop applied.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct obs_source_frame;
struct SwsContext;

namespace player {

struct Picture;

// Scratch of a converting source: pictures of formats the compositor cannot take
// are converted to BGRA here.
class FrameScratch {
 public:
  FrameScratch() = default;
  ~FrameScratch();
  FrameScratch(const FrameScratch&) = delete;
  FrameScratch& operator=(const FrameScratch&) = delete;
  // BGRA copy of the frame, null on failure; valid until the next call.
  const uint8_t* ToBgra(const AVFrame* frame);

 private:
  SwsContext* scaler_ = nullptr;
  std::vector<uint8_t> bgra_;
};

// Crop amount of a percentage 0..50: that share of the width and of the height is
// cut away, half on each side, keeping the centre.
struct CropBox {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
CropBox CropOfPercent(uint32_t width, uint32_t height, int64_t percent);

// False when the frame cannot be shown.
[[nodiscard]] bool DescribeDecodedFrame(const AVFrame* frame, int64_t crop_percent, FrameScratch& scratch,
                          obs_source_frame* out);
void DescribePicture(const Picture& picture, obs_source_frame* out);

}  // namespace player
