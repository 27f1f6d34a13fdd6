/*
 * Decodes the first picture of a file's best video stream to opaque RGBA and shares the result
 * between callers. LoadPicture looks for the file's path, write time and size among the kept
 * pictures, and only on a miss goes through DecodePictureFile and ToRgba. The kept list is shared
 * by all threads under g_keptMutex; the pictures are const, so they can be read without it.
 */
#include "scene/picture_loader.h"

#include "scene/local_media.h"

#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace player {

namespace {

constexpr size_t kKeptPictures = 8;

// A file as it was when decoded: a rewritten file is decoded again.
struct PictureKey {
  std::string path;
  std::filesystem::file_time_type written;
  uintmax_t size = 0;
  bool operator==(const PictureKey&) const = default;
};

struct KeptPicture {
  PictureKey key;
  std::shared_ptr<const Picture> picture;
};

std::mutex g_keptMutex;
std::deque<KeptPicture> g_kept;

std::shared_ptr<const Picture> ToRgba(const AVFrame* frame) {
  SwsContext* scaler =
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                     frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->width = static_cast<uint32_t>(frame->width);
  picture->height = static_cast<uint32_t>(frame->height);
  picture->rgba.resize(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4);
  uint8_t* planes[4] = {picture->rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {frame->width * 4, 0, 0, 0};
  const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  if (rows != frame->height) return nullptr;
  // Pictures are drawn without blending (see SceneRenderer::DrawSceneItems): one
  // with transparency is laid onto black here, as the cleared page under it
  // would show it.
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0) {
    for (size_t at = 0; at + 3 < picture->rgba.size(); at += 4) {
      uint8_t* pixel = &picture->rgba[at];
      // Adding 127 rounds to the nearest value: colour 100 with alpha 129 gives (12900 + 127) /
      // 255 = 51, where plain division would give 50.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * pixel[3] + 127) / 255);
      pixel[3] = 255;
    }
  }
  return picture;
}

// Every step after the open falls through to the one clean-up at the end, whose free functions
// accept pointers that are still null. New failure paths should do the same instead of returning
// early.
std::shared_ptr<const Picture> DecodePictureFile(const std::string& path) {
  AVFormatContext* input = OpenLocalMedia(path, false);
  if (input == nullptr) return nullptr;
  std::shared_ptr<const Picture> picture;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const int stream = avformat_find_stream_info(input, nullptr) >= 0
                         ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                         : -1;
  const AVCodec* codec = stream >= 0 ? avcodec_find_decoder(input->streams[stream]->codecpar->codec_id) : nullptr;
  if (codec != nullptr && packet != nullptr && frame != nullptr) decoder = avcodec_alloc_context3(codec);
  if (decoder != nullptr && avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0) {
    bool done = false;
    while (!done && av_read_frame(input, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0 &&
          avcodec_receive_frame(decoder, frame) >= 0) {
        picture = ToRgba(frame);
        // Set even when ToRgba failed: the first decoded frame decides, and later ones are not
        // tried.
        done = true;
      }
      av_packet_unref(packet);
    }
    // A decoder may hold its only frame back until it knows that no more data follows. The null
    // packet tells it so, and the frame comes out here.
    if (!done && avcodec_send_packet(decoder, nullptr) >= 0 && avcodec_receive_frame(decoder, frame) >= 0) {
      picture = ToRgba(frame);
    }
  }
  avcodec_free_context(&decoder);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return picture;
}

}  // namespace

std::shared_ptr<const Picture> LoadPicture(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code error;
  // Read before decoding: if the file is rewritten meanwhile, the picture is kept under the old
  // time and size, and the next call normally decodes again. The error_code overloads turn a
  // missing file into null instead of an exception.
  PictureKey key{path, std::filesystem::last_write_time(path, error), 0};
  if (error) return nullptr;
  key.size = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    for (const KeptPicture& kept : g_kept) {
      if (kept.key == key) return kept.picture;
    }
  }
  // Decoded without the lock, so a slow file does not hold up callers whose picture is already
  // kept. Failures are not kept, so the next call tries again.
  std::shared_ptr<const Picture> picture = DecodePictureFile(path);
  if (picture == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_keptMutex);
  g_kept.push_front(KeptPicture{std::move(key), picture});
  // The oldest insertion goes, not the least recently used, since a hit does not move its entry.
  // Callers still holding the dropped picture keep it alive through their shared_ptr.
  if (g_kept.size() > kKeptPictures) g_kept.pop_back();
  return picture;
}

}  // namespace player
