#include "scene/frame_output.h"

#include <obs.h>
#include <util/platform.h>

#include <algorithm>
#include <array>

#include "scene/picture_loader.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace player {

namespace {

// How a compositor pixel format is laid out in planes, for cropping by pointer offsets.
struct PlaneLayout {
  AVPixelFormat av;
  bool fullRange;
  video_format format;
  int planes;
  int chromaShiftX;
  int chromaShiftY;
  int lumaBytes;    // bytes per pixel of plane 0
  int chromaBytes;  // bytes per chroma sample of the other planes
};

constexpr std::array<PlaneLayout, 10> kLayouts{{
    {AV_PIX_FMT_YUV420P, false, VIDEO_FORMAT_I420, 3, 1, 1, 1, 1},
    {AV_PIX_FMT_YUVJ420P, true, VIDEO_FORMAT_I420, 3, 1, 1, 1, 1},
    {AV_PIX_FMT_NV12, false, VIDEO_FORMAT_NV12, 2, 1, 1, 1, 2},
    {AV_PIX_FMT_YUV422P, false, VIDEO_FORMAT_I422, 3, 1, 0, 1, 1},
    {AV_PIX_FMT_YUVJ422P, true, VIDEO_FORMAT_I422, 3, 1, 0, 1, 1},
    {AV_PIX_FMT_YUV444P, false, VIDEO_FORMAT_I444, 3, 0, 0, 1, 1},
    {AV_PIX_FMT_YUVJ444P, true, VIDEO_FORMAT_I444, 3, 0, 0, 1, 1},
    {AV_PIX_FMT_GRAY8, false, VIDEO_FORMAT_Y800, 1, 0, 0, 1, 1},
    {AV_PIX_FMT_BGRA, true, VIDEO_FORMAT_BGRA, 1, 0, 0, 4, 4},
    {AV_PIX_FMT_NONE, true, VIDEO_FORMAT_BGRA, 1, 0, 0, 4, 4},  // converted pictures
}};

const PlaneLayout* LayoutOf(int av_format) {
  for (const PlaneLayout& layout : kLayouts) {
    if (layout.av == av_format) return &layout;
  }
  return nullptr;
}

const PlaneLayout& BgraLayout() { return kLayouts.back(); }

void FillPlanes(const PlaneLayout& layout, uint8_t* const* data, const int* linesize, const CropBox& crop,
                obs_source_frame* out) {
  for (int plane = 0; plane < layout.planes; ++plane) {
    const bool chroma = plane > 0;
    const uint32_t x = chroma ? crop.left >> layout.chromaShiftX : crop.left;
    const uint32_t y = chroma ? crop.top >> layout.chromaShiftY : crop.top;
    const int bytes = chroma ? layout.chromaBytes : layout.lumaBytes;
    out->data[plane] = data[plane] + static_cast<ptrdiff_t>(y) * linesize[plane] + static_cast<ptrdiff_t>(x) * bytes;
    out->linesize[plane] = static_cast<uint32_t>(linesize[plane]);
  }
  out->width = crop.width;
  out->height = crop.height;
  out->format = layout.format;
  out->timestamp = os_gettime_ns();
}

}  // namespace

FrameScratch::~FrameScratch() { sws_freeContext(scaler_); }

const uint8_t* FrameScratch::ToBgra(const AVFrame* frame) {
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (scaler_ == nullptr) return nullptr;
  bgra_.resize(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4);
  uint8_t* planes[4] = {bgra_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {frame->width * 4, 0, 0, 0};
  if (sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height) {
    return nullptr;
  }
  return bgra_.data();
}

CropBox CropOfPercent(uint32_t width, uint32_t height, int64_t percent) {
  const uint64_t p = static_cast<uint64_t>(std::clamp<int64_t>(percent, 0, 50));
  // Even offsets keep the chroma planes aligned with the luma plane.
  const uint32_t left = static_cast<uint32_t>(width * p / 200) & ~1u;
  const uint32_t top = static_cast<uint32_t>(height * p / 200) & ~1u;
  return CropBox{left, top, width - 2 * left, height - 2 * top};
}

bool DescribeDecodedFrame(const AVFrame* frame, int64_t crop_percent, FrameScratch& scratch,
                          obs_source_frame* out) {
  if (frame == nullptr || frame->width <= 0 || frame->height <= 0) return false;
  *out = obs_source_frame{};
  const CropBox crop =
      CropOfPercent(static_cast<uint32_t>(frame->width), static_cast<uint32_t>(frame->height), crop_percent);
  const PlaneLayout* layout = LayoutOf(frame->format);
  if (layout == nullptr) {
    const uint8_t* bgra = scratch.ToBgra(frame);
    if (bgra == nullptr) return false;
    uint8_t* planes[1] = {const_cast<uint8_t*>(bgra)};
    const int strides[1] = {frame->width * 4};
    FillPlanes(BgraLayout(), planes, strides, crop, out);
    return true;
  }
  FillPlanes(*layout, frame->data, frame->linesize, crop, out);
  out->full_range = layout->fullRange || frame->color_range == AVCOL_RANGE_JPEG;
  if (layout->format != VIDEO_FORMAT_BGRA) {
    const video_colorspace space = frame->colorspace == AVCOL_SPC_BT709 ? VIDEO_CS_709 : VIDEO_CS_601;
    video_format_get_parameters_for_format(space, out->full_range ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL,
                                           layout->format, out->color_matrix, out->color_range_min,
                                           out->color_range_max);
  }
  return true;
}

void DescribePicture(const Picture& picture, obs_source_frame* out) {
  *out = obs_source_frame{};
  uint8_t* planes[1] = {const_cast<uint8_t*>(picture.bgra.data())};
  const int strides[1] = {static_cast<int>(picture.width * 4)};
  FillPlanes(BgraLayout(), planes, strides, CropBox{0, 0, picture.width, picture.height}, out);
  out->full_range = true;
}

}  // namespace player
