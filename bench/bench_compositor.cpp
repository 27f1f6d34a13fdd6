// The compositor under load: N camera sources (1, 4, 16) each decoding a 1080p
// H.264 stream like the simulator's (libx264 ultrafast, zero latency, a key frame
// every second) pushed at 25 frames a second, composed on a 1920 × 1080 canvas and
// read back into a pixel-buffer texture on every tick. For each N it prints the
// process CPU per source, the readback time per frame, and the same streams
// decoded by plain FFmpeg; the last line is the ratio of the two CPU figures.
// Needs an X display (CORVANE_TEST_DISPLAY or DISPLAY).
#include <obs.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/frame_decoder.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/texture_part.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using Packets = std::vector<std::vector<uint8_t>>;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 25;
constexpr int kClipFrames = 50;
constexpr double kWarmUpSeconds = 1.0;
constexpr double kMeasureSeconds = 4.0;

// A texture part that takes every frame and copies nothing: the cost measured is
// the compositor's, up to the filled pixel buffer.
class NullTexturePart : public player::TexturePart {
 public:
  int64_t RegisterPixelBufferTexture(BufferProvider, void*, ReleaseCallback) override { return ++next_; }
  bool MarkTextureFrameAvailable(int64_t) override { return true; }
  bool UnregisterTexture(int64_t, std::function<void(bool)> done) override {
    if (done) done(true);
    return true;
  }

 private:
  std::atomic<int64_t> next_{0};
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A moving picture with detail, so that P-frames carry real work.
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
  context->gop_size = kRate;
  context->max_b_frames = 0;
  context->bit_rate = 4'000'000;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  av_opt_set(context->priv_data, "x264-params", "log-level=error:repeat-headers=1", 0);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  frame->format = context->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  if (avcodec_open2(context, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
    uint32_t noise = 12345;
    for (int index = 0; index < kClipFrames; ++index) {
      av_frame_make_writable(frame);
      for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < kWidth; ++x) {
          noise = noise * 1664525u + 1013904223u;
          const bool bar = ((x + index * 24) / 160) % 2 == 0;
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

// CPU seconds that plain FFmpeg needs to decode `frames` frames of each of N streams.
double PlainDecodeCpu(const Packets& clip, int streams, int frames) {
  const double before = CpuSeconds();
  std::vector<std::thread> threads;
  for (int s = 0; s < streams; ++s) {
    threads.emplace_back([&clip, frames] {
      player::FrameDecoder decoder;
      for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t>& packet = clip[i % clip.size()];
        decoder.Decode(player::kCodecH264, packet.data(), packet.size());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return CpuSeconds() - before;
}

struct Run {
  double cpuSeconds = 0;
  double seconds = 0;
  uint32_t ticks = 0;   // compositor frames in the window
  uint32_t lagged = 0;  // of which late
  uint64_t frames = 0;
  double readbackMs = 0;
  double passMs = 0;
};

// Pushes the clip into N bound sources at 25 frames a second while a page texture
// of the matching layout renders on every tick.
Run ComposeAndRead(player::VideoLayoutManager& layouts, const Packets& clip, int streams, int layout_type) {
  std::vector<obs_source_t*> sources;
  for (int position = 0; position < streams; ++position) {
    int32_t bound = position;
    obs_sceneitem_t* item = layouts.BindPlaySource("-bench-" + std::to_string(position), bound, 0);
    if (item == nullptr) continue;
    obs_source_t* source = obs_sceneitem_get_source(item);
    obs_data_t* settings = obs_source_get_settings(source);
    obs_data_set_int(settings, "decode_id", player::kCodecH264);
    obs_data_release(settings);
    sources.push_back(source);
  }
  layouts.SetLayoutType(0, layout_type);
  const int64_t texture = layouts.RenderRegisterScene2(0, layout_type, 0, 0);
  std::shared_ptr<player::SceneRenderer> renderer;
  for (const auto& candidate : layouts.CopyRenderers()) {
    if (candidate->textureId == texture) renderer = candidate;
  }

  std::atomic<bool> stop{false};
  std::vector<std::thread> pushers;
  for (obs_source_t* source : sources) {
    pushers.emplace_back([&clip, source, &stop] {
      auto next = Clock::now();
      for (size_t i = 0; !stop; ++i) {
        const std::vector<uint8_t>& packet = clip[i % clip.size()];
        const uint32_t key = (i % kRate) == 0 ? CORVANE_FRAME_KEY : 0u;
        corvane_frame_desc frame{static_cast<uint8_t>(key ? 0 : 1), static_cast<uint32_t>(packet.size()),
                                 CORVANE_FRAME_DECODE | key, packet.data()};
        corvane_source_user_func(source, &frame, frame.length, 0, nullptr);
        next += std::chrono::microseconds(1'000'000 / kRate);
        std::this_thread::sleep_until(next);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
  const player::RenderStats before_stats = renderer ? renderer->stats() : player::RenderStats{};
  const uint32_t ticks_before = obs_get_total_frames();
  const uint32_t lagged_before = obs_get_lagged_frames();
  const double cpu_before = CpuSeconds();
  const auto started = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
  Run run;
  run.cpuSeconds = CpuSeconds() - cpu_before;
  run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  run.ticks = obs_get_total_frames() - ticks_before;
  run.lagged = obs_get_lagged_frames() - lagged_before;
  const player::RenderStats after_stats = renderer ? renderer->stats() : player::RenderStats{};
  stop = true;
  for (std::thread& thread : pushers) thread.join();
  run.frames = after_stats.frames - before_stats.frames;
  if (run.frames > 0) {
    run.readbackMs = static_cast<double>(after_stats.readbackNs - before_stats.readbackNs) / 1e6 / run.frames;
    run.passMs = static_cast<double>(after_stats.passNs - before_stats.passNs) / 1e6 / run.frames;
  }
  renderer.reset();
  layouts.UnRenderRegisterScene(texture, -1, nullptr);
  for (obs_source_t* source : sources) layouts.UpdateSourceFrameState(source, 0, player::kPlaceholderEmpty, "");
  return run;
}

}  // namespace

int main() {
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  if (display != nullptr && *display != '\0') setenv("DISPLAY", display, 1);
  if (std::getenv("DISPLAY") == nullptr) {
    std::printf("bench_compositor: no X display (set CORVANE_TEST_DISPLAY or DISPLAY)\n");
    return 1;
  }
  av_log_set_level(AV_LOG_ERROR);
  const Packets clip = EncodeClip();
  if (clip.size() != static_cast<size_t>(kClipFrames)) {
    std::printf("bench_compositor: libx264 made %zu of %d frames\n", clip.size(), kClipFrames);
    return 1;
  }
  size_t bytes = 0;
  for (const auto& packet : clip) bytes += packet.size();

  // The compositor's configuration folders go to a scratch folder, not the user's.
  char config_home[] = "/tmp/bench_compositor.XXXXXX";
  if (mkdtemp(config_home) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", config_home, 1);
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  layouts.SetCanvas(player::CanvasSettings{kWidth, kHeight, kRate});
  const std::string app_path = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  if (!layouts.InitializeOBS(app_path, 96.0, "", "", {64, 16, 16})) {
    std::printf("bench_compositor: the compositor did not start\n");
    return 1;
  }
  layouts.SetTexturePart(std::make_shared<NullTexturePart>());

  std::printf("clip: %dx%d H.264, %d frames, %.0f kbit/s at %d fps; canvas %dx%d at %d fps; %.0f s per N\n", kWidth,
              kHeight, kClipFrames, bytes * 8.0 / 1000.0 / (static_cast<double>(kClipFrames) / kRate), kRate, kWidth,
              kHeight, kRate, kMeasureSeconds);
  struct Row {
    int streams;
    int layoutType;
  };
  std::string ratios;
  for (const Row row : {Row{1, 0}, Row{4, 1}, Row{16, 7}}) {
    const Run run = ComposeAndRead(layouts, clip, row.streams, row.layoutType);
    const int frames = static_cast<int>(run.seconds * kRate);
    const double decode_cpu = PlainDecodeCpu(clip, row.streams, frames);
    const double total_percent = 100.0 * run.cpuSeconds / run.seconds;
    const double decode_percent = 100.0 * decode_cpu / run.seconds;
    std::printf(
        "N=%-2d composed: CPU %6.1f%% of a core (%5.1f%% per source), ticks %4.1f/s (%u late), %5.1f pictures/s "
        "read back, pass %6.2f ms of which readback %6.2f ms per picture | plain FFmpeg decode: %5.1f%% (%4.1f%% per "
        "source)\n",
        row.streams, total_percent, total_percent / row.streams, run.ticks / run.seconds, run.lagged,
        run.frames / run.seconds, run.passMs, run.readbackMs, decode_percent, decode_percent / row.streams);
    char ratio[64];
    std::snprintf(ratio, sizeof(ratio), "%sN=%d %.2f", ratios.empty() ? "" : ", ", row.streams,
                  decode_cpu > 0 ? run.cpuSeconds / decode_cpu : 0.0);
    ratios += ratio;
  }
  std::filesystem::remove_all(config_home);
  std::printf("ratio of total CPU to plain FFmpeg decoding: %s\n", ratios.c_str());
  std::fflush(stdout);
  std::_Exit(0);  // the compositor is never shut down; skip its teardown at exit
}
