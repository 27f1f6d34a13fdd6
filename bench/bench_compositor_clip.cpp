/*
 * Makes a synthetic H.264 stream, carries it between processes in a file and reads the CPU time of
 * the calling process. The encoder's packets stay separate throughout: each is written behind its
 * size, and the reader expects exactly that layout, so both sides must change together. Failures
 * while encoding or reading show as an empty or short packet list, which callers have to check.
 */
#include "bench_compositor_clip.h"

#include <sys/resource.h>

#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace benchclip {

Packets EncodeClip() {
  Packets packets;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) return packets;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->width = kWidth;
  context->height = kHeight;
  context->time_base = AVRational{1, kRate};
  context->framerate = AVRational{kRate, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  // A key frame every kRate pictures; the compositor benchmark flags its key packets by the same
  // interval.
  context->gop_size = kRate;
  context->max_b_frames = 0;
  context->bit_rate = 4'000'000;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  // Repeated headers put the parameter sets into the stream at each key frame, so a decoder needs
  // no separate setup data.
  av_opt_set(context->priv_data, "x264-params", "log-level=error:repeat-headers=1", 0);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  frame->format = context->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  if (avcodec_open2(context, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
    // The fixed seed makes the noise, and so the source pictures, the same in every run.
    uint32_t noise = 12345;
    for (int index = 0; index < kClipFrames; ++index) {
      // The encoder may still hold a reference to the previous picture's buffer, so it must not be
      // overwritten directly.
      av_frame_make_writable(frame);
      for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < kWidth; ++x) {
          noise = noise * 1664525u + 1013904223u;
          // Bars 160 pixels wide move 24 pixels a picture: at x = 0, picture 6 gives 144 / 160 = 0
          // and picture 7 gives 168 / 160 = 1, the other shade.
          const bool bar = ((x + index * 24) / 160) % 2 == 0;
          // The sum peaks at 170 + 15 + 7 = 192, so it fits a byte.
          row[x] = static_cast<uint8_t>((bar ? 60 : 170) + ((x ^ y) & 15) + ((noise >> 28) & 7));
        }
      }
      for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < kHeight / 2; ++y) {
          uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
          for (int x = 0; x < kWidth / 2; ++x) row[x] = static_cast<uint8_t>(128 + ((x + y + index * 3) % 64) - 32);
        }
      }
      frame->pts = index;
      if (avcodec_send_frame(context, frame) < 0) break;
      while (avcodec_receive_packet(context, packet) >= 0) {
        packets.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
      }
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  return packets;
}

bool WriteClip(const std::string& path, const Packets& packets) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& packet : packets) {
    const uint32_t size = static_cast<uint32_t>(packet.size());
    out.write(reinterpret_cast<const char*>(&size), sizeof(size));
    out.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
  }
  return static_cast<bool>(out);
}

Packets ReadClip(const std::string& path) {
  Packets packets;
  std::ifstream in(path, std::ios::binary);
  uint32_t size = 0;
  while (in.read(reinterpret_cast<char*>(&size), sizeof(size))) {
    // Rejects sizes above 64 MiB before allocating; this, like a packet cut short, discards
    // everything read so far.
    if (size > (64u << 20)) return {};
    std::vector<uint8_t> packet(size);
    if (!in.read(reinterpret_cast<char*>(packet.data()), size)) return {};
    packets.push_back(std::move(packet));
  }
  return packets;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // User and system time of all threads since the process started, so callers subtract two
  // readings.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace benchclip
