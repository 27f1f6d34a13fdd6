/*
 * Scales RGBA pictures to one fixed even size as planar YUV and, when asked, compresses them to
 * H.264. Open has to succeed first; after that ConvertToI420 leaves its result in picture_, and
 * EncodeConverted sends that same picture_ to the codec, so each picture needs the two calls in
 * this order. The scaler follows the source size, while the output size and the codec settings
 * stay as Open made them. Nothing here takes a lock, so calls on one instance must not overlap.
 */
#include "scene/page_share_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "scene/scene_log.h"

namespace player {

namespace {

constexpr int kH264BaselineProfile = 66;
constexpr int kPictureAlignment = 32;

bool HasStartCode(const std::vector<uint8_t>& bytes) {
  // Every position that leaves at least one byte behind the code.
  for (size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0) continue;
    if (bytes[i + 2] == 1) return true;
    if (i + 4 < bytes.size() && bytes[i + 2] == 0 && bytes[i + 3] == 1) return true;
  }
  return false;
}

}  // namespace

// The deleters are defined here, where the FFmpeg headers are included, so the class header gets
// by with forward declarations. The free functions that take a pointer's address only null the
// local parameter.
void PageShareEncoder::CodecRelease::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PageShareEncoder::FrameRelease::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PageShareEncoder::PacketRelease::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void PageShareEncoder::ScalerRelease::operator()(SwsContext* scaler) const { sws_freeContext(scaler); }

PageShareEncoder::PageShareEncoder() = default;

// Packet, picture, codec context, scaler.
PageShareEncoder::~PageShareEncoder() {
  packet_.reset();
  picture_.reset();
  codec_.reset();
  scaler_.reset();
}

bool PageShareEncoder::Open(int32_t source_width, int32_t source_height, uint32_t width, uint32_t height,
                            uint32_t frames_per_second, uint32_t bitrate, bool encoder) {
  outputWidth_ = static_cast<int32_t>(width & ~1u);
  outputHeight_ = static_cast<int32_t>(height & ~1u);
  // Checked after the rounding and the cast: a requested width of 1 has become 0, and one above
  // the int32_t range has become negative, so both end here.
  if (outputWidth_ <= 0 || outputHeight_ <= 0 || source_width <= 0 || source_height <= 0) return false;
  // Comes after the output size is set, because OpenCodec copies it into the context. Without an
  // encoder codec_ and packet_ stay null, and EncodeConverted then returns an empty result.
  if (encoder && !OpenCodec(frames_per_second, bitrate)) return false;
  picture_.reset(av_frame_alloc());
  if (picture_ == nullptr) return false;
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = outputWidth_;
  picture_->height = outputHeight_;
  if (av_frame_get_buffer(picture_.get(), kPictureAlignment) < 0) return false;
  return MakeScaler(source_width, source_height);
}

bool PageShareEncoder::OpenCodec(uint32_t frames_per_second, uint32_t bitrate) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (codec == nullptr) {
    SCENE_LOG(error, "[PageShare] H.264 encoder is unavailable");
    return false;
  }
  codec_.reset(avcodec_alloc_context3(codec));
  if (codec_ == nullptr) return false;
  const int fps = static_cast<int>(frames_per_second);
  codec_->width = outputWidth_;
  codec_->height = outputHeight_;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  codec_->time_base = AVRational{1, fps};
  codec_->framerate = AVRational{fps, 1};
  codec_->bit_rate = bitrate;
  // Counted in frames: at 30 frames per second a key frame comes at least every 60 frames, which
  // is two seconds.
  codec_->gop_size = std::max(1, 2 * fps);
  codec_->max_b_frames = 0;
  codec_->thread_count = 1;
  codec_->profile = kH264BaselineProfile;
  // The results of these option calls are ignored on purpose of the fallback above: an H.264
  // encoder other than libx264 may not know them, and opening still goes on.
  av_opt_set(codec_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(codec_->priv_data, "tune", "zerolatency", 0);
  av_opt_set(codec_->priv_data, "profile", "baseline", 0);
  // Repeated headers let a viewer who joins late start at any key frame; with scene cut detection
  // off, a sudden change of content adds no key frame of its own.
  av_opt_set(codec_->priv_data, "x264-params", "repeat-headers=1:annexb=1:scenecut=0", 0);
  if (const int opened = avcodec_open2(codec_.get(), codec, nullptr); opened < 0) {
    SCENE_LOG(error, "[PageShare] failed to open H.264 encoder: %d", opened);
    return false;
  }
  packet_.reset(av_packet_alloc());
  return packet_ != nullptr;
}

bool PageShareEncoder::MakeScaler(int32_t source_width, int32_t source_height) {
  // sws_getCachedContext either returns the context it is given or frees it and makes another.
  // Ownership is therefore released to it first; with get() the reset below could free the old
  // context a second time.
  SwsContext* scaler =
      sws_getCachedContext(scaler_.release(), source_width, source_height, AV_PIX_FMT_RGBA, outputWidth_, outputHeight_,
                           AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  scaler_.reset(scaler);
  sourceWidth_ = source_width;
  sourceHeight_ = source_height;
  return scaler_ != nullptr;
}

std::vector<uint8_t> PageShareEncoder::ConvertToI420(const PageShareRgbaFrame& frame) {
  // sws_scale gets no buffer length, so the sizes are proved here: a 4 × 2 frame with stride 16
  // must bring at least 32 bytes. The cast to size_t keeps stride times height from wrapping in 32
  // bits.
  if (picture_ == nullptr || frame.width == 0 || frame.height == 0 || frame.stride < frame.width * 4 ||
      frame.pixels.size() < static_cast<size_t>(frame.stride) * frame.height) {
    return {};
  }
  const auto width = static_cast<int32_t>(frame.width);
  const auto height = static_cast<int32_t>(frame.height);
  // The renderer draws at the size its views ask: a new size gets a new scaler.
  if ((width != sourceWidth_ || height != sourceHeight_) && !MakeScaler(width, height)) return {};
  // The encoder may still hold a reference to the buffer of the picture sent before. This call
  // then gives picture_ a buffer of its own, so that scaling does not overwrite pixels the encoder
  // is using.
  if (av_frame_make_writable(picture_.get()) < 0) return {};
  const uint8_t* source[1] = {frame.pixels.data()};
  const int source_stride[1] = {static_cast<int>(frame.stride)};
  sws_scale(scaler_.get(), source, source_stride, 0, height, picture_->data, picture_->linesize);

  const size_t w = static_cast<size_t>(outputWidth_);
  const size_t h = static_cast<size_t>(outputHeight_);
  // Exact because both sides are even: 1278 × 718 needs 917604 bytes of Y and twice 639 × 359 =
  // 229401 of U and V, together 1376406.
  std::vector<uint8_t> packed(w * h * 3 / 2, 0);
  uint8_t* out = packed.data();
  // Rows in picture_ are padded for alignment, so a plane cannot be copied in one piece: each row
  // is read at line_size steps and written right behind the previous one.
  const auto copy_plane = [&out](const uint8_t* plane, int line_size, size_t plane_width, size_t rows) {
    for (size_t y = 0; y < rows; ++y) {
      std::memcpy(out, plane + y * static_cast<size_t>(line_size), plane_width);
      out += plane_width;
    }
  };
  copy_plane(picture_->data[0], picture_->linesize[0], w, h);
  copy_plane(picture_->data[1], picture_->linesize[1], w / 2, h / 2);
  copy_plane(picture_->data[2], picture_->linesize[2], w / 2, h / 2);
  return packed;
}

PageShareEncodedPicture PageShareEncoder::EncodeConverted() {
  PageShareEncodedPicture encoded;
  if (codec_ == nullptr || packet_ == nullptr || picture_ == nullptr) return encoded;
  // Counts pictures in units of the codec's time base, so at 30 frames per second the third
  // picture has pts 2, or 2/30 s. The frame's timestampUs plays no part. The count also moves on
  // when sending fails, so a pts is not used twice.
  picture_->pts = frameIndex_++;
  if (const int sent = avcodec_send_frame(codec_.get(), picture_.get()); sent < 0) {
    SCENE_LOG(warn, "[PageShare] failed to submit H.264 frame: %d", sent);
    return encoded;
  }
  for (;;) {
    const int received = avcodec_receive_packet(codec_.get(), packet_.get());
    // The normal way out: the encoder wants another picture or has ended. No packet may have come
    // by then, so empty bytes alone do not prove an error.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
    if (received < 0) {
      SCENE_LOG(warn, "[PageShare] failed to receive H.264 packet: %d", received);
      // Drops packets already collected, so that the caller does not get part of a picture.
      encoded.bytes.clear();
      break;
    }
    encoded.bytes.insert(encoded.bytes.end(), packet_->data, packet_->data + packet_->size);
    if ((packet_->flags & AV_PKT_FLAG_KEY) != 0) encoded.keyFrame = true;
    av_packet_unref(packet_.get());
  }
  return encoded;
}

// Each 4-byte length is replaced by a 4-byte start code, so the output is as long as the input and
// the reserve fits exactly. For example 0, 0, 0, 2, 0x65, 0x88 becomes 0, 0, 0, 1, 0x65, 0x88.
std::vector<uint8_t> PageShareEncoder::ToAnnexB(std::vector<uint8_t> bytes) {
  if (HasStartCode(bytes)) return bytes;
  std::vector<uint8_t> annex_b;
  annex_b.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) return {};
    const uint32_t length = (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
                            (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
    at += 4;
    // Compares with the bytes left instead of adding length to at, so a huge length cannot wrap
    // around and pass.
    if (length == 0 || length > bytes.size() - at) return {};
    annex_b.insert(annex_b.end(), {0, 0, 0, 1});
    annex_b.insert(annex_b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return annex_b;
}

}  // namespace player
