// Test helpers for media-file sources: MP4 files made with the ffmpeg tool (solid
// colours per video stream, so that each track shows which stream it came from),
// the mean colour of a decoded H.264 picture, and a source's tracks read to the end.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "ffmpeg_tool.h"
#include "p2p/app_source.h"

namespace playertest {

// The colours of the patterns, by track.
inline const std::vector<std::string>& PatternColours() {
  static const std::vector<std::string> colours{"red", "lime", "blue", "yellow", "magenta", "cyan", "white", "gray"};
  return colours;
}

// An MP4 with one H.264 stream per colour (160x120, `fps`, `seconds` long, a key
// frame every second, no B-frames) and, with `sound`, AAC at 16 kHz.
inline bool MakeColourMp4(const std::filesystem::path& path, const std::vector<int>& patterns, bool sound,
                          int seconds = 2, int fps = 15) {
  QStringList arguments;
  const QString length = QString::number(seconds);
  for (int pattern : patterns) {
    arguments << "-f" << "lavfi" << "-i"
              << QString("color=c=%1:s=160x120:r=%2:d=%3")
                     .arg(QString::fromStdString(PatternColours()[static_cast<size_t>(pattern)]))
                     .arg(fps)
                     .arg(length);
  }
  if (sound) arguments << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:sample_rate=16000:d=%1").arg(length);
  const int inputs = static_cast<int>(patterns.size()) + (sound ? 1 : 0);
  for (int i = 0; i < inputs; ++i) arguments << "-map" << QString::number(i);
  arguments << "-c:v" << "libx264" << "-bf" << "0" << "-g" << QString::number(fps) << "-pix_fmt" << "yuv420p";
  if (sound) arguments << "-c:a" << "aac" << "-ac" << "1";
  arguments << "-movflags" << "+faststart" << QString::fromStdString(path.string());
  return RunFfmpeg(arguments);
}

struct MeanColour {
  double y = 0, u = 0, v = 0;
};

// Decodes Annex B H.264 access units until a picture comes; its mean Y, U, V.
inline bool DecodeMeanColour(const std::vector<std::vector<uint8_t>>& units, MeanColour& out) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool got = false;
  if (avcodec_open2(context, codec, nullptr) == 0) {
    for (const auto& unit : units) {
      packet->data = const_cast<uint8_t*>(unit.data());
      packet->size = static_cast<int>(unit.size());
      if (avcodec_send_packet(context, packet) < 0) break;
      if (avcodec_receive_frame(context, frame) == 0) {
        got = true;
        break;
      }
    }
    if (!got && avcodec_send_packet(context, nullptr) == 0 && avcodec_receive_frame(context, frame) == 0) got = true;
  }
  if (got) {
    auto mean = [&](int plane, int w, int h) {
      double sum = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += frame->data[plane][y * frame->linesize[plane] + x];
      return sum / (w * h);
    };
    out = {mean(0, frame->width, frame->height), mean(1, frame->width / 2, frame->height / 2),
           mean(2, frame->width / 2, frame->height / 2)};
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return got;
}

// The colour a pattern index has once encoded (BT.601 limited range, loosely).
inline bool ColourMatches(const MeanColour& c, int pattern) {
  struct Yuv {
    double y, u, v;
  };
  static const Yuv expected[] = {{81, 90, 240},  {145, 54, 34},   {41, 240, 110},  {210, 16, 146},
                                 {106, 202, 222}, {170, 166, 16}, {235, 128, 128}, {126, 128, 128}};
  const Yuv& e = expected[pattern];
  return std::abs(c.y - e.y) < 20 && std::abs(c.u - e.u) < 20 && std::abs(c.v - e.v) < 20;
}

struct TrackFrames {
  std::vector<app_source_frame> frames;
};

// Starts the source and reads every track to its end (or `timeout`).
inline std::vector<TrackFrames> ReadAllTracks(app_source* source, int tracks,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  std::vector<TrackFrames> out(static_cast<size_t>(tracks));
  std::vector<bool> ended(static_cast<size_t>(tracks), false);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  app_source_start(source);
  while (std::chrono::steady_clock::now() < deadline) {
    bool all = true;
    for (int t = 0; t < tracks; ++t) {
      if (ended[static_cast<size_t>(t)]) continue;
      app_source_frame frame;
      const int got = app_source_video_read_track(source, &frame, t);
      if (got > 0) out[static_cast<size_t>(t)].frames.push_back(frame);
      if (got < 0) ended[static_cast<size_t>(t)] = true;
      all = all && ended[static_cast<size_t>(t)];
    }
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return out;
}

inline std::vector<std::vector<uint8_t>> Payloads(const TrackFrames& track, size_t count) {
  std::vector<std::vector<uint8_t>> units;
  for (size_t i = 0; i < std::min(count, track.frames.size()); ++i) units.push_back(track.frames[i].payload);
  return units;
}

// A media-file source (type 6) over the paths or addresses, with a cache name or none.
inline app_source_ptr CreateMedia(const std::vector<std::string>& inputs, const std::string& cache = "") {
  std::vector<void*> arguments;
  for (const std::string& input : inputs) arguments.push_back(const_cast<char*>(input.c_str()));
  if (arguments.empty()) arguments.push_back(nullptr);
  return app_source_create(APP_SOURCE_MEDIA, arguments.data(), static_cast<int>(inputs.size()),
                           cache.empty() ? nullptr : cache.c_str());
}

}  // namespace playertest
