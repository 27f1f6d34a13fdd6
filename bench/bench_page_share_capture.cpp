// A page share of the full canvas (1920 × 1080 RGBA): what the render thread pays to
// hand a picture to the capture (copy and one-slot hand-over; the worker encodes
// meanwhile), and what the worker pays per picture for the I420 frame source and for
// H.264 (scaling, libx264 at the capture's settings).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scene/page_share_capture.h"
#include "scene/page_share_encoder.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// A page with a bright block that moves with `step`.
std::vector<uint8_t> Page(int step) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 50);
  const uint32_t x0 = static_cast<uint32_t>(step * 16) % (kWidth - 200);
  for (uint32_t y = 400; y < 600; ++y) {
    for (uint32_t x = x0; x < x0 + 200; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = 240, p[1] = 200, p[2] = 20, p[3] = 255;
    }
  }
  return pixels;
}

void BM_SubmitFrameWhileEncoding(benchmark::State& state) {
  player::PageShareCapture capture(
      player::PageShareCaptureSettings{"bench", kWidth, kHeight, 15, 2500000,
                                       [](const std::string&, std::vector<uint8_t> bytes, int64_t, bool, int32_t,
                                          int32_t) { benchmark::DoNotOptimize(bytes.data()); },
                                       nullptr});
  const std::vector<uint8_t> pixels = Page(0);
  int64_t timestamp = 0;
  for (auto _ : state) capture.SubmitFrame(pixels.data(), kWidth, kHeight, kWidth * 4, timestamp++);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_SubmitFrameWhileEncoding)->Unit(benchmark::kMicrosecond);

void BM_WorkerPicture(benchmark::State& state) {
  const bool h264 = state.range(0) != 0;
  player::PageShareEncoder encoder;
  if (!encoder.Open(kWidth, kHeight, kWidth, kHeight, 15, 2500000, h264)) {
    state.SkipWithError("encoder did not open");
    return;
  }
  std::vector<player::PageShareRgbaFrame> frames;
  for (int i = 0; i < 8; ++i) frames.push_back({Page(i), kWidth, kHeight, kWidth * 4, 0});
  size_t next = 0;
  for (auto _ : state) {
    std::vector<uint8_t> i420 = encoder.ConvertToI420(frames[next++ % frames.size()]);
    benchmark::DoNotOptimize(i420.data());
    if (h264) benchmark::DoNotOptimize(encoder.EncodeConverted().bytes.size());
  }
}
BENCHMARK(BM_WorkerPicture)->Arg(0)->Arg(1)->ArgName("h264")->Unit(benchmark::kMillisecond);

}  // namespace
