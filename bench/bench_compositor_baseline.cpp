// The baseline of the compositor benchmark, run in a process of its own: what any
// player must do to show N cells of the stream with plain FFmpeg: decode every
// frame, scale it to the cell and convert it to BGRA (swscale), N streams in
// parallel at 25 frames a second. Prints the CPU seconds of the measured window
// and the frames decoded and converted in it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_compositor_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Shared by all stream threads and read by RunBaseline while they are still running, hence the
// atomics.
struct Counts {
  std::atomic<uint64_t> decoded{0};
  std::atomic<uint64_t> converted{0};
};

// Runs on a thread of its own with its own decoder, scaler and buffers; the streams share only the
// read-only clip and the counters.
void DecodeStream(const benchclip::Packets& clip, int cell_width, int cell_height, int offset_index,
                  Clock::time_point until, Counts& counts) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // One decoding thread per stream keeps the parallelism at the N stream threads.
  context->thread_count = 1;
  if (avcodec_open2(context, codec, nullptr) < 0) return;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  // BGRA takes four bytes a pixel: a 960 × 540 cell needs 2,073,600 bytes.
  std::vector<uint8_t> bgra(static_cast<size_t>(cell_width) * cell_height * 4);
  std::vector<uint8_t> padded;
  // The offset is in milliseconds. The first packet is sent at once; the stagger shows from the
  // first sleep on.
  auto next = Clock::now() + std::chrono::microseconds(offset_index * 1000);
  for (size_t i = 0; Clock::now() < until; ++i) {
    const auto& data = clip[i % clip.size()];
    padded.assign(data.begin(), data.end());
    // The decoder may read past the end of its input, so zeroed padding is required there;
    // packet->size leaves it out.
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->data = padded.data();
    packet->size = static_cast<int>(data.size());
    if (avcodec_send_packet(context, packet) >= 0) {
      while (avcodec_receive_frame(context, frame) >= 0) {
        counts.decoded.fetch_add(1);
        // Returns the same scaler as long as size and format stay the same, so it is not rebuilt
        // for each frame.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      cell_width, cell_height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr,
                                      nullptr);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {cell_width * 4, 0, 0, 0};
        // sws_scale returns the number of rows written; only a complete cell counts as converted.
        if (scaler != nullptr &&
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) == cell_height) {
          counts.converted.fetch_add(1);
        }
      }
    }
    // The deadline advances by a fixed step, not from the current time, so one slow frame shortens
    // the next wait and does not lower the average rate.
    next += std::chrono::microseconds(1'000'000 / benchclip::kRate);
    std::this_thread::sleep_until(next);
  }
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
}

}  // namespace

// bench_compositor --baseline CLIP STREAMS CELL_WIDTH CELL_HEIGHT WARM_UP_S MEASURE_S
int RunBaseline(int argc, char** argv) {
  // Program name, --baseline and six values make eight.
  if (argc < 8) return 2;
  av_log_set_level(AV_LOG_ERROR);
  const benchclip::Packets clip = benchclip::ReadClip(argv[2]);
  const int streams = std::atoi(argv[3]);
  const int cell_width = std::atoi(argv[4]);
  const int cell_height = std::atoi(argv[5]);
  const double warm_up = std::atof(argv[6]);
  const double measure = std::atof(argv[7]);
  // An empty clip must stop here, because the streams index it modulo its size.
  if (clip.empty() || streams < 1 || cell_width < 1 || cell_height < 1) return 2;
  Counts counts;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warm_up + measure));
  std::vector<std::thread> threads;
  for (int s = 0; s < streams; ++s) {
    threads.emplace_back([&, s] {
      // Spreads the streams over 40 ms so that they do not all decode at once: four streams get
      // offsets 0, 10, 20 and 30.
      DecodeStream(clip, cell_width, cell_height, s * 40 / streams, until, counts);
    });
  }
  std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warm_up)));
  // The threads keep running through the warm-up, so the window's figures are differences between
  // two snapshots, not totals.
  const double cpu_before = benchclip::ProcessCpuSeconds();
  const uint64_t decoded_before = counts.decoded;
  const uint64_t converted_before = counts.converted;
  const auto measured_from = Clock::now();
  std::this_thread::sleep_until(until);
  const double cpu = benchclip::ProcessCpuSeconds() - cpu_before;
  const double seconds = std::chrono::duration<double>(Clock::now() - measured_from).count();
  const uint64_t decoded = counts.decoded - decoded_before;
  const uint64_t converted = counts.converted - converted_before;
  // Joined only after the closing figures are taken, which keeps the wait for the last threads out
  // of the window.
  for (std::thread& thread : threads) thread.join();
  std::printf("%.4f %.4f %llu %llu\n", cpu, seconds, static_cast<unsigned long long>(decoded),
              static_cast<unsigned long long>(converted));
  return 0;
}
