/*
 * Turns decoded frames into pictures ready to draw: cropped, reduced to the size they are shown
 * at, and either left as YUV planes or converted to RGBA. Both public entries work out the crop
 * and the target size first and then call the scratch object. Planar 4:2:0 goes through libyuv,
 * other formats through swscale. Results share ownership of their pixels with the scratch pools or
 * the decoder, and a pooled buffer is reused only after its last picture is gone.
 */
#include "scene/frame_output.h"

#include <obs.h>
#include <util/platform.h>

#include <algorithm>
#include <cmath>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include "scene/picture_loader.h"
#include "scene/source_types.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace player {

namespace {

// Both formats have the same plane layout; the J variant only says that the values use the full
// range.
bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// The matrices for R G B A bytes: libyuv writes them with its ARGB conversion
// when U and V trade places and the matrix is the mirrored one.
const libyuv::YuvConstants* MatrixOf(const AVFrame* frame) {
  // Full range can be signalled by the pixel format or by the colour range field, and either is
  // enough.
  const bool full = frame->format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
  if (frame->colorspace == AVCOL_SPC_BT709) return full ? &libyuv::kYvuF709Constants : &libyuv::kYvuH709Constants;
  // Every colour space other than BT.709, an unspecified one included, is treated as BT.601.
  return full ? &libyuv::kYvuJPEGConstants : &libyuv::kYvuI601Constants;
}

}  // namespace

void DescribeRgba(const uint8_t* rgba, PictureSize size, obs_source_frame* out) {
  *out = obs_source_frame{};
  // Only the pointer is stored, so the caller must keep the pixels alive while the frame is in
  // use. Rows are tightly packed, four bytes a pixel.
  out->data[0] = const_cast<uint8_t*>(rgba);
  out->linesize[0] = size.width * 4;
  out->width = size.width;
  out->height = size.height;
  out->format = VIDEO_FORMAT_RGBA;
  out->full_range = true;
  out->timestamp = os_gettime_ns();
}

CropBox CropOfPercent(uint32_t width, uint32_t height, int64_t percent) {
  // The percentage is the share removed from each dimension, half of it on either side, hence the
  // division by 200. For 1920 × 1080 and 7 percent, left is 67 made even, 66, and top is 37 made
  // even, 36, which leaves 1788 × 1008. The limit of 50 keeps at least half of each dimension, and
  // the 64-bit type keeps the product from overflowing.
  const uint64_t p = static_cast<uint64_t>(std::clamp<int64_t>(percent, 0, 50));
  // Even offsets keep the chroma planes aligned with the luma plane.
  const uint32_t left = static_cast<uint32_t>(width * p / 200) & ~1u;
  const uint32_t top = static_cast<uint32_t>(height * p / 200) & ~1u;
  return CropBox{left, top, width - 2 * left, height - 2 * top};
}

PictureSize DrawnSize(uint32_t width, uint32_t height, PictureSize box) {
  // A box with a zero side means no limit, so the picture keeps its size.
  if (box.width == 0 || box.height == 0 || width == 0 || height == 0) return PictureSize{width, height};
  const double scale =
      std::min({static_cast<double>(box.width) / width, static_cast<double>(box.height) / height, 1.0});
  // At least one pixel remains: a 4000 × 1 strip reduced to a width of 100 would otherwise round
  // to height 0.
  return PictureSize{std::max(1u, static_cast<uint32_t>(std::lround(width * scale))),
                     std::max(1u, static_cast<uint32_t>(std::lround(height * scale)))};
}

FrameScratch::~FrameScratch() { sws_freeContext(scaler_); }

std::shared_ptr<std::vector<uint8_t>> FrameScratch::SpareBuffer(Pool& pool) {
  for (const auto& buffer : pool) {
    // A count of 1 means only the pool holds the buffer. The returned copy raises it to 2, so the
    // same buffer is not given out again until all its users let go. The pool grows only when
    // every buffer is in use.
    if (buffer.use_count() == 1) return buffer;
  }
  pool.push_back(std::make_shared<std::vector<uint8_t>>());
  return pool.back();
}

bool FrameScratch::ToPlanes(const AVFrame* frame, const CropBox& crop, PictureSize size, CameraPicture* out) {
  // Refuses other layouts; ToRgba then takes its swscale path.
  if (!IsPlanar420(frame->format)) return false;
  out->rgba = nullptr;
  out->matrix = MatrixOf(frame);
  out->width = size.width;
  out->height = size.height;
  // Cropping moves the plane pointers (even offsets keep chroma aligned).
  const uint8_t* y = frame->data[0] + static_cast<ptrdiff_t>(crop.top) * frame->linesize[0] + crop.left;
  const uint8_t* u = frame->data[1] + static_cast<ptrdiff_t>(crop.top / 2) * frame->linesize[1] + crop.left / 2;
  const uint8_t* v = frame->data[2] + static_cast<ptrdiff_t>(crop.top / 2) * frame->linesize[2] + crop.left / 2;
  if (size.width == crop.width && size.height == crop.height) {
    // The decoder's own picture: a reference keeps it (the decoder writes new
    // pictures into other buffers while one is referenced).
    AVFrame* kept = av_frame_clone(frame);
    if (kept == nullptr) return false;
    // The owner is type-erased: it holds either a cloned frame, released by this deleter, or a
    // pooled buffer as further below.
    out->owner = std::shared_ptr<const void>(kept, [](const void* held) {
      AVFrame* frame_held = static_cast<AVFrame*>(const_cast<void*>(held));
      av_frame_free(&frame_held);
    });
    out->planes[0] = y;
    out->planes[1] = u;
    out->planes[2] = v;
    // The decoder's row lengths are kept, since they may be larger than the visible width.
    for (int plane = 0; plane < 3; ++plane) out->strides[plane] = frame->linesize[plane];
    return true;
  }
  // Chroma sizes round up so that an odd last column or row still has colour: a width of 5 needs 3
  // chroma samples.
  const int half_w = static_cast<int>((size.width + 1) / 2);
  const int half_h = static_cast<int>((size.height + 1) / 2);
  const size_t luma = static_cast<size_t>(size.width) * size.height;
  const size_t chroma = static_cast<size_t>(half_w) * half_h;
  std::shared_ptr<std::vector<uint8_t>> buffer = SpareBuffer(yuvPool_);
  // One buffer holds the three planes back to back. For 960 × 540 that is 518400 luma bytes and
  // twice 129600 chroma bytes, 777600 in all.
  buffer->resize(luma + 2 * chroma);
  uint8_t* sy = buffer->data();
  uint8_t* su = sy + luma;
  uint8_t* sv = su + chroma;
  if (libyuv::I420Scale(y, frame->linesize[0], u, frame->linesize[1], v, frame->linesize[2],
                        static_cast<int>(crop.width), static_cast<int>(crop.height), sy, static_cast<int>(size.width),
                        su, half_w, sv, half_w, static_cast<int>(size.width), static_cast<int>(size.height),
                        libyuv::kFilterBox) != 0) {
    return false;
  }
  // Holding the buffer here keeps SpareBuffer from handing it out while the picture is alive.
  out->owner = buffer;
  out->planes[0] = sy;
  out->planes[1] = su;
  out->planes[2] = sv;
  out->strides[0] = static_cast<int>(size.width);
  out->strides[1] = out->strides[2] = half_w;
  return true;
}

bool PlanesToRgbaRows(const CameraPicture& picture, uint8_t* out, int stride) {
  // Turns away a picture that carries no planes or has no matrix chosen.
  if (picture.planes[0] == nullptr || picture.matrix == nullptr) return false;
  // U and V trade places: with the mirrored matrix libyuv's ARGB writes R G B A.
  return libyuv::I420ToARGBMatrix(picture.planes[0], picture.strides[0], picture.planes[2], picture.strides[2],
                                  picture.planes[1], picture.strides[1], out, stride, picture.matrix,
                                  static_cast<int>(picture.width), static_cast<int>(picture.height)) == 0;
}

bool FrameScratch::PlanesToRgba(const CameraPicture& picture, RgbaPicture* out) {
  std::shared_ptr<std::vector<uint8_t>> buffer = SpareBuffer(rgbaPool_);
  buffer->resize(static_cast<size_t>(picture.width) * picture.height * 4);
  *out = RgbaPicture{buffer, PictureSize{picture.width, picture.height}};
  return PlanesToRgbaRows(picture, buffer->data(), static_cast<int>(picture.width * 4));
}

bool FrameScratch::ToRgba(const AVFrame* frame, const CropBox& crop, PictureSize size, RgbaPicture* out) {
  CameraPicture as_planes;
  // The planes are temporary: as_planes goes away on return, which frees its pooled buffer or
  // decoder reference for reuse, and only the RGBA buffer lives on.
  if (ToPlanes(frame, crop, size, &as_planes)) return PlanesToRgba(as_planes, out);
  std::shared_ptr<std::vector<uint8_t>> buffer = SpareBuffer(rgbaPool_);
  std::vector<uint8_t>& rgba = *buffer;
  rgba.resize(static_cast<size_t>(size.width) * size.height * 4);
  *out = RgbaPicture{buffer, size};
  const int out_stride = static_cast<int>(size.width * 4);
  // Other formats (NV12, 4:2:2, 4:4:4, grey, …) are rare from cameras: one
  // swscale pass crops by its source rectangle, scales and converts.
  scaler_ = sws_getCachedContext(scaler_, static_cast<int>(crop.width), static_cast<int>(crop.height),
                                 static_cast<AVPixelFormat>(frame->format), static_cast<int>(size.width),
                                 static_cast<int>(size.height), AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  // Hardware frames have no pixels in ordinary memory that swscale could read.
  if (scaler_ == nullptr || desc == nullptr || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0) return false;
  const uint8_t* planes[4] = {};
  int strides[4] = {};
  // Finds the start of the cropped area in each plane. Going backwards lets the lowest component
  // decide when several share a plane. For NV12 with left 96, luma moves 96 bytes and the shared
  // chroma plane 48 pairs of 2 bytes, again 96.
  for (int component = desc->nb_components - 1; component >= 0; --component) {
    const AVComponentDescriptor& c = desc->comp[component];
    const bool chroma = (component == 1 || component == 2) && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    const uint32_t x = chroma ? crop.left >> desc->log2_chroma_w : crop.left;
    const uint32_t y = chroma ? crop.top >> desc->log2_chroma_h : crop.top;
    planes[c.plane] = frame->data[c.plane] + static_cast<ptrdiff_t>(y) * frame->linesize[c.plane] +
                      static_cast<ptrdiff_t>(x) * c.step;
    strides[c.plane] = frame->linesize[c.plane];
  }
  uint8_t* out_planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  const int out_strides[4] = {out_stride, 0, 0, 0};
  // swscale returns the number of rows written, so anything short of the full height counts as a
  // failure.
  return sws_scale(scaler_, planes, strides, 0, static_cast<int>(crop.height), out_planes, out_strides) ==
         static_cast<int>(size.height);
}

bool DecodedPlanes(const AVFrame* frame, int64_t crop_percent, PictureSize box, FrameScratch& scratch,
                   CameraPicture* out) {
  if (frame == nullptr || frame->width <= 0 || frame->height <= 0) return false;
  const CropBox crop =
      CropOfPercent(static_cast<uint32_t>(frame->width), static_cast<uint32_t>(frame->height), crop_percent);
  if (crop.width == 0 || crop.height == 0) return false;
  // The box is compared with the cropped size, not the full frame, so a crop also lowers how much
  // the picture is reduced.
  return scratch.ToPlanes(frame, crop, DrawnSize(crop.width, crop.height, box), out);
}

bool ConvertDecodedFrame(const AVFrame* frame, int64_t crop_percent, PictureSize box, FrameScratch& scratch,
                         RgbaPicture* out) {
  if (frame == nullptr || frame->width <= 0 || frame->height <= 0) return false;
  const CropBox crop =
      CropOfPercent(static_cast<uint32_t>(frame->width), static_cast<uint32_t>(frame->height), crop_percent);
  if (crop.width == 0 || crop.height == 0) return false;
  // Same crop and size as for planes, but formats other than planar 4:2:0 are accepted here too.
  return scratch.ToRgba(frame, crop, DrawnSize(crop.width, crop.height, box), out);
}

void DescribePicture(const Picture& picture, obs_source_frame* out) {
  // No pixels are copied, so the picture must outlive the use of the described frame.
  DescribeRgba(picture.rgba.data(), PictureSize{picture.width, picture.height}, out);
}

}  // namespace player
