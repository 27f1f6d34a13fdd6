// Decoded pictures and picture files for the camera sources, with the source's
// crop applied. Decoded pictures are scaled on the CPU to the size they are drawn
// at and kept as 4:2:0 planes (what pages composed on the CPU convert into their
// cells), or converted to RGBA for the graphics library (the byte order of its
// textures, so that an upload is a plain copy).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct obs_source_frame;
struct SwsContext;

namespace player {

struct Picture;
struct CameraPicture;

// Crop amount of a percentage 0..50: that share of the width and of the height is
// cut away, half on each side, keeping the centre.
struct CropBox {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
CropBox CropOfPercent(uint32_t width, uint32_t height, int64_t percent);

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The size a picture of width × height takes when drawn inside a box with its
// aspect kept (the scene items' scale-inner bounds), never larger than the
// picture itself. A box of 0 × 0 (not known) keeps the picture's size.
PictureSize DrawnSize(uint32_t width, uint32_t height, PictureSize box);

// A converted picture: RGBA rows packed, in a buffer of the scratch's pool. Readers
// (page composition on the render thread) keep the buffer alive while they read
// it; the scratch never writes into a buffer someone else still holds.
struct RgbaPicture {
  std::shared_ptr<std::vector<uint8_t>> rgba;
  PictureSize size;
};

// Scratch of one camera source: the scaled and converted pictures live in a small
// pool of buffers.
class FrameScratch {
 public:
  FrameScratch() = default;
  ~FrameScratch();
  FrameScratch(const FrameScratch&) = delete;
  FrameScratch& operator=(const FrameScratch&) = delete;
  // The cropped part of the frame as RGBA of `size` (rows packed) in a buffer no
  // one else holds; false on failure.
  [[nodiscard]] bool ToRgba(const AVFrame* frame, const CropBox& crop, PictureSize size, RgbaPicture* out);
  // A 4:2:0 frame's cropped part as 4:2:0 planes of `size`: the frame's own planes
  // (a reference kept) when it needs no scaling, else scaled into a buffer no one
  // else holds. False for other formats. `out` gets planes, size and owner.
  [[nodiscard]] bool ToPlanes(const AVFrame* frame, const CropBox& crop, PictureSize size, CameraPicture* out);
  // RGBA rows of a picture given as planes, in a buffer no one else holds.
  [[nodiscard]] bool PlanesToRgba(const CameraPicture& picture, RgbaPicture* out);

 private:
  using Pool = std::vector<std::shared_ptr<std::vector<uint8_t>>>;
  static std::shared_ptr<std::vector<uint8_t>> SpareBuffer(Pool& pool);

  SwsContext* scaler_ = nullptr;
  Pool yuvPool_;
  Pool rgbaPool_;
};

// The decoded frame, cropped, scaled into `box` and converted; false when the
// frame cannot be shown.
[[nodiscard]] bool ConvertDecodedFrame(const AVFrame* frame, int64_t crop_percent, PictureSize box,
                                       FrameScratch& scratch, RgbaPicture* out);
// The decoded frame, cropped and scaled into `box`, as 4:2:0 planes (no copy when
// no scaling is needed); false when it is not 4:2:0 (ConvertDecodedFrame then).
[[nodiscard]] bool DecodedPlanes(const AVFrame* frame, int64_t crop_percent, PictureSize box, FrameScratch& scratch,
                                 CameraPicture* out);
// Writes a picture given as planes as RGBA rows of its size at `out` (`stride`
// bytes a row).
[[nodiscard]] bool PlanesToRgbaRows(const CameraPicture& picture, uint8_t* out, int stride);
// Describes RGBA pixels (rows packed) as a compositor frame.
void DescribeRgba(const uint8_t* rgba, PictureSize size, obs_source_frame* out);
void DescribePicture(const Picture& picture, obs_source_frame* out);

}  // namespace player
