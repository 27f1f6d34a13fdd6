/*
 * Turns a JSON description of a picture into JPEG or PNG bytes: one flat colour with a lighter
 * horizontal band. madePicture checks the description and looks in a process-wide cache; on a
 * miss, encode fills a single frame in the pixel format of the chosen codec and passes it through
 * libavcodec. Failures return false with a reason in the error text, and only successful results
 * are cached.
 */
#include "picture_media.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace cloudsim {
namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;

// RGB of red, lime, blue, yellow, magenta, cyan, white, grey (the recordings' order).
constexpr std::array<std::array<uint8_t, 3>, 8> kColours{{{255, 0, 0},
                                                          {0, 255, 0},
                                                          {0, 0, 255},
                                                          {255, 255, 0},
                                                          {255, 0, 255},
                                                          {0, 255, 255},
                                                          {255, 255, 255},
                                                          {128, 128, 128}}};

// FFmpeg's free functions take the address of a pointer and null it; the by-value parameter in
// these deleters provides that address.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The pixel's colour: the pattern, lighter across the middle third of the height.
std::array<uint8_t, 3> rgbAt(const std::array<uint8_t, 3>& colour, int y, int height) {
  // With a height of 180 the band covers rows 60 to 119.
  const bool band = y >= height / 3 && y < 2 * height / 3;
  std::array<uint8_t, 3> out = colour;
  // Moves each channel half of the way to 255, so it cannot overflow: 0 becomes 127 and 128
  // becomes 191. White is unchanged and shows no band.
  if (band)
    for (auto& c : out) c = static_cast<uint8_t>(c + (255 - c) / 2);
  return out;
}

void fillRgb(AVFrame& frame, const std::array<uint8_t, 3>& colour) {
  for (int y = 0; y < frame.height; ++y) {
    const auto rgb = rgbAt(colour, y, frame.height);
    // Rows are linesize bytes apart, which can be more than 3 * width because of alignment
    // padding.
    uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < frame.width; ++x) std::copy(rgb.begin(), rgb.end(), row + 3 * x);
  }
}

// Full-range BT.601, as JPEG holds it.
void fillYuv(AVFrame& frame, const std::array<uint8_t, 3>& colour) {
  for (int y = 0; y < frame.height; ++y) {
    const auto rgb = rgbAt(colour, y, frame.height);
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    // Adding 0.5 rounds to nearest. The upper limit is reached: pure blue gives a cb of 255.5,
    // which becomes 256 and would not fit a byte.
    const auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    const uint8_t luma = clamp(0.299 * r + 0.587 * g + 0.114 * b);
    const uint8_t cb = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
    const uint8_t cr = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    std::fill_n(frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0], frame.width, luma);
    // Chroma planes have half the resolution both ways, so only even rows write them, each taking
    // its own row's colour. Odd sizes round up: a width of 17 needs 9 chroma samples.
    if (y % 2 == 0) {
      std::fill_n(frame.data[1] + static_cast<ptrdiff_t>(y / 2) * frame.linesize[1], (frame.width + 1) / 2, cb);
      std::fill_n(frame.data[2] + static_cast<ptrdiff_t>(y / 2) * frame.linesize[2], (frame.width + 1) / 2, cr);
    }
  }
}

// Expects arguments madePicture has already checked; pattern indexes kColours without a further
// test.
bool encode(bool png, int width, int height, int pattern, std::string* bytes, std::string* error) {
  const AVCodec* codec = avcodec_find_encoder(png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
  if (codec == nullptr) {
    *error = "picture: no encoder";
    return false;
  }
  std::unique_ptr<AVCodecContext, CodecDeleter> context(avcodec_alloc_context3(codec));
  context->width = width;
  context->height = height;
  // One picture has no timing, but a video encoder does not open without a time base.
  context->time_base = AVRational{1, 1};
  context->pix_fmt = png ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUVJ420P;
  context->color_range = AVCOL_RANGE_JPEG;
  if (!png) {
    // Fixed-quality mode for JPEG; global_quality is in lambda units, hence the factor on the
    // quantiser value 3. PNG is lossless and needs neither.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 3;
  }
  if (avcodec_open2(context.get(), codec, nullptr) < 0) {
    *error = "picture: the encoder did not open";
    return false;
  }
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  // Format and size must be set before av_frame_get_buffer, which works out the planes from them.
  frame->format = context->pix_fmt;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    *error = "picture: no frame";
    return false;
  }
  frame->pts = 0;
  if (frame->format == AV_PIX_FMT_RGB24) {
    fillRgb(*frame, kColours[static_cast<size_t>(pattern)]);
  } else {
    fillYuv(*frame, kColours[static_cast<size_t>(pattern)]);
  }
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  // The null frame marks the end of input, so the encoder gives out the packet for the only frame
  // instead of asking for more.
  if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
      avcodec_receive_packet(context.get(), packet.get()) < 0) {
    *error = "picture: encoding failed";
    return false;
  }
  // Copied because the packet and its data are freed on return.
  bytes->assign(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
  return true;
}

}  // namespace

bool madePicture(const Json& picture, std::string* bytes, std::string* contentType, std::string* error) {
  if (!picture.is_object()) {
    *error = "picture: not an object";
    return false;
  }
  // Absent fields take defaults, so {} is a 320x180 JPEG in red.
  const std::string format = picture.value("format", std::string("jpeg"));
  const int width = picture.value("width", 320);
  const int height = picture.value("height", 180);
  const int pattern = picture.value("pattern", 0);
  if ((format != "jpeg" && format != "png") || width < kMinSide || width > kMaxSide || height < kMinSide ||
      height > kMaxSide || pattern < 0 || pattern >= static_cast<int>(kColours.size())) {
    *error = "picture: needs format jpeg|png, width and height 16..4096, pattern 0..7";
    return false;
  }
  const bool png = format == "png";
  *contentType = png ? "image/png" : "image/jpeg";
  static std::mutex mutex;
  static std::map<std::string, std::string> made;
  // The whole description is the key, so {} and {"width":320} have separate entries though their
  // pictures are equal. Entries stay for the life of the process.
  const std::string key = picture.dump();
  // Held through the encoding as well, so simultaneous requests for one picture encode it once;
  // requests for other pictures wait meanwhile.
  std::lock_guard lock(mutex);
  if (auto it = made.find(key); it != made.end()) {
    *bytes = it->second;
    return true;
  }
  if (!encode(png, width, height, pattern, bytes, error)) return false;
  made[key] = *bytes;
  return true;
}

}  // namespace cloudsim
